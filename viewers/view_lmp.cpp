#include "dialog/text_screens.h"
#include "pack/pack_state.h"
#include "platform/pc.h"
#include "support/entry_bytes_in_file.h"
#include "support/primitives.h"
#include "support/resource_pack.h"
#include "viewers/viewers.h"

namespace {

// Up to `count` bytes of the entry's `left`; a read that comes short ends the entry.
void read_part(int16_t handle, void* destination, int32_t count, int32_t& left) {
  const int32_t n = count < left ? count : left;
  if (n <= 0) return;
  left = dos_read(handle, destination, uint16_t(n)) == n ? left - n : 0;
}

}  // namespace

void view_lmp(uint16_t index) {
  const int16_t handle = pack_state.handle;
  const PackEntry& entry = pack_state.entries[index];
  // Only the entry's bytes are the picture: rows its header calls for beyond them (the
  // next entry's bytes, the directory, the end of the file) stay black.
  int32_t left = entry_bytes_in_file(handle, entry.file_pos, entry.file_len);
  dos_lseek(handle, entry.file_pos, DOS_SEEK_SET);
  int32_t width = 0, height = 0;
  read_part(handle, &width, 4, left);
  read_part(handle, &height, 4, left);
  // Only what fits the screen is shown; a picture larger than it, or of a negative width
  // (no row length at all), is said in one line, without a sound.
  if (width < 0 || width > FRAME_WIDTH || height > FRAME_HEIGHT) {
    open_dialog();
    cprintf("\r\n The picture is %ld x %ld pixels,\r\n larger than the screen's 320 x 200: it is not shown."
            "\r\n\r\n Press a key",
            long(width), long(height));
    discard_key();
    return;
  }
  set_mode_13h();
  load_palette_file("needed\\zeb.pal");
  // Each row goes from the file straight into its screen row; a height of 0 or less
  // draws nothing.
  for (int32_t row = 0; row < height; ++row)
    read_part(handle, far_bytes(MK_FP(GRAPHICS_SEGMENT, uint16_t(row * FRAME_WIDTH))), width, left);
  beep(600, 200);
  delay(300);
  drain_keyboard();
  read_scan_code();
  set_text_mode();
}
