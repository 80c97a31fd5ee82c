#include "browser/browse.h"
#include "platform/pc.h"

namespace {

// The icon characters 01h-06h get their pictures from ZEB's font: 01h 02h a
// loudspeaker, 03h 04h a picture, 05h 06h a 3D model.
struct TypeLabel {
  const char* format;
  char first, second;
};

constexpr TypeLabel TYPE_LABELS[] = {
    {"Unknown", 0, 0},                 // ET_UNKNOWN
    {"%c%c Sound FX", 0x01, 0x02},     // ET_WAV
    {"%c%c Static 3D", 0x05, 0x06},    // ET_BSP
    {"%c%c Dynamic 3D", 0x05, 0x06},   // ET_MDL
    {"%c%c Sprite", 0x03, 0x04},       // ET_SPR
    {"Quake C code", 0, 0},            // ET_DAT
    {"WAD2 file", 0, 0},               // ET_WAD
    {"Config", 0, 0},                  // ET_CFG
    {"%c%c Text Image", 0x03, 0x04},   // ET_BIN
    {"Demo", 0, 0},                    // ET_DEM
    {"%c%c Graphic", 0x03, 0x04},      // ET_LMP
    {"Config", 0, 0},                  // ET_RC
};
constexpr uint16_t TYPE_LABEL_COUNT = sizeof TYPE_LABELS / sizeof TYPE_LABELS[0];
static_assert(TYPE_LABEL_COUNT == ET_RC + 1);

}  // namespace

void print_type_label(EntryType type) {
  const TypeLabel& label = TYPE_LABELS[type < TYPE_LABEL_COUNT ? type : ET_UNKNOWN];
  if (label.first)
    cprintf(label.format, label.first, label.second);
  else
    cputs(label.format);
}
