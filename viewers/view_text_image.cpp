#include "pack/pack_state.h"
#include "platform/pc.h"
#include "support/entry_bytes_in_file.h"
#include "support/primitives.h"
#include "viewers/viewers.h"

void view_text_image(uint16_t index) {
  set_text_mode();
  const int16_t handle = pack_state.handle;
  const PackEntry& entry = pack_state.entries[index];
  // The whole screen in one read, of the entry's bytes only: cells it does not fill (the
  // next entry's bytes, the directory, the end of the file) stay blank.
  constexpr int32_t SCREEN_BYTES = 4000;
  int32_t count = entry_bytes_in_file(handle, entry.file_pos, entry.file_len);
  if (count > SCREEN_BYTES) count = SCREEN_BYTES;
  dos_lseek(handle, entry.file_pos, DOS_SEEK_SET);
  if (count > 0) dos_read(handle, far_bytes(MK_FP(TEXT_SEGMENT, 0)), uint16_t(count));
  hide_cursor();
  beep(600, 200);
  delay(300);
  drain_keyboard();
  read_scan_code();
  // The image and the hidden cursor stay: the browser's repaint replaces both.
}
