#include "browser/view_entry.h"

#include "pack/pack_state.h"
#include "support/primitives.h"
#include "viewers/viewers.h"
#include "sound/play_wav_entry.h"
#include "viewers/view_mdl.h"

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
      view_lmp(index);
      break;
    default:
      break;
  }
}
