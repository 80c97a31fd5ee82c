#include "browser/view_entry.h"

#include <cstring>

#include "dialog/text_screens.h"
#include "pack/pack_state.h"
#include "platform/pc.h"
#include "sound/play_wav_entry.h"
#include "support/primitives.h"
#include "viewers/view_mdl.h"
#include "viewers/viewers.h"

namespace {

// What F5 cannot show is said in one line, so that the key is not taken for broken.
void say_not_shown(const char* why) {
  open_dialog();
  cputs("\r\n ");
  cputs(why);
  cputs("\r\n\r\n Press a key");
  discard_key();
}

// The game's palette and colour map are tables under a picture's extension: 1 for
// palette.lmp, 2 for colormap.lmp (in any folder and case), else 0.
int table_of(uint16_t index) {
  const PackEntry& e = pack_state.entries[index];
  const uint16_t length = entry_name_length(e);
  uint16_t start = length;
  while (start > 0 && e.name[start - 1] != '/' && e.name[start - 1] != '\\') --start;
  char base[ENTRY_NAME_BYTES + 1] = {};
  for (uint16_t i = start; i < length; ++i) base[i - start] = char(upcase_letter(uint8_t(e.name[i])));
  if (std::strcmp(base, "PALETTE.LMP") == 0) return 1;
  if (std::strcmp(base, "COLORMAP.LMP") == 0) return 2;
  return 0;
}

}  // namespace

void view_entry(uint16_t index) {
  // Keys typed before F5 never reach a viewer, whatever the entry's type.
  drain_keyboard();
  switch (pack_state.types[index]) {
    case ET_WAV:
      play_wav_entry(index);
      break;
    case ET_MDL:
      view_mdl(index);
      break;
    case ET_BIN:
      view_text_image(index);
      break;
    case ET_LMP:
      switch (table_of(index)) {
        case 1: view_palette_table(index); break;
        case 2: view_colour_map(index); break;
        default: view_lmp(index); break;
      }
      break;
    case ET_SPR:
      view_spr(index);
      break;
    case ET_BSP:
      view_bsp(index);
      break;
    case ET_DEM:
      say_not_shown("This is a demo: ZEB plays no demos.");
      break;
    case ET_DAT:
      say_not_shown("This is compiled Quake C code: ZEB shows no programs.");
      break;
    case ET_WAD:
      view_wad(index);
      break;
    case ET_CFG:
    case ET_RC:
      say_not_shown("This is a configuration script: ZEB shows no text files.");
      break;
    default:
      say_not_shown("ZEB knows no viewer for this type of entry, so nothing is shown.");
      break;
  }
}
