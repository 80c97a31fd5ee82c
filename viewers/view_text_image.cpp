#include "browser/pack_state.h"
#include "platform/pc.h"
#include "support/primitives.h"
#include "viewers/view_entry.h"

void view_text_image(uint16_t index) {
  set_text_mode();
  const int16_t handle = pack_state.handle;
  dos_lseek(handle, pack_state.entries[index].file_pos, DOS_SEEK_SET);
  // The whole screen in one read; bytes the file does not deliver stay blank cells.
  dos_read(handle, far_bytes(MK_FP(TEXT_SEGMENT, 0)), 4000);
  hide_cursor();
  beep(600, 200);
  delay(300);
  drain_keyboard();
  read_scan_code();
  // The image and the hidden cursor stay: the browser's repaint replaces both.
}
