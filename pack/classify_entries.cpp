#include <cstring>

#include "pack/pack_state.h"
#include "support/primitives.h"

namespace {

struct Extension {
  char text[5];  // upper case, NUL-padded
  EntryType type;
};

// Tried in this order; ".rc..." is tested after them.
constexpr Extension EXTENSIONS[] = {
    {".WAV", ET_WAV}, {".BSP", ET_BSP}, {".MDL", ET_MDL}, {".SPR", ET_SPR}, {".DAT", ET_DAT},
    {".WAD", ET_WAD}, {".CFG", ET_CFG}, {".BIN", ET_BIN}, {".LMP", ET_LMP}, {".DEM", ET_DEM},
};

EntryType type_of(const PackEntry& entry) {
  // The first dot of the name decides, even one in a directory part. The scan stays
  // inside the name: up to its terminator, or the field's end when there is none.
  const uint16_t length = entry_name_length(entry);
  uint16_t dot = 0;
  while (dot < length && entry.name[dot] != '.') ++dot;
  if (dot == length) return ET_UNKNOWN;

  // The dot and at most three characters after it, in upper case; the name's end cuts
  // it shorter. NUL-padded, so comparing all five bytes compares whole strings.
  char extension[5] = {};
  for (uint16_t k = 0; k < 4 && dot + k < length; ++k) extension[k] = char(upcase_letter(uint8_t(entry.name[dot + k])));

  EntryType type = ET_UNKNOWN;
  for (const Extension& e : EXTENSIONS)
    if (std::memcmp(extension, e.text, sizeof extension) == 0) type = e.type;
  if (extension[1] == 'R' && extension[2] == 'C') type = ET_RC;
  return type;
}

}  // namespace

void classify_entries() {
  for (uint16_t i = 0; i < pack_state.count; ++i) pack_state.types[i] = type_of(pack_state.entries[i]);
}
