#include "browser/pack_state.h"
#include "platform/pc.h"
#include "support/primitives.h"
#include "support/resource_pack.h"
#include "viewers/view_entry.h"

void view_lmp(uint16_t index) {
  set_mode_13h();
  load_palette_file("needed\\zeb.pal");
  const int16_t handle = pack_state.handle;
  dos_lseek(handle, pack_state.entries[index].file_pos, DOS_SEEK_SET);
  int32_t width = 0, height = 0;
  dos_read(handle, &width, 4);
  dos_read(handle, &height, 4);
  // Only what fits the screen is shown; a negative width has no row length at all, so
  // it goes the way of an oversized picture: back to text mode without a sound.
  if (width >= 0 && width <= FRAME_WIDTH && height <= FRAME_HEIGHT) {
    // Each row goes from the file straight into its screen row; a height of 0 or less
    // draws nothing.
    for (int32_t row = 0; row < height; ++row)
      dos_read(handle, far_bytes(MK_FP(GRAPHICS_SEGMENT, uint16_t(row * FRAME_WIDTH))), uint16_t(width));
    beep(600, 200);
    delay(300);
    drain_keyboard();
    read_scan_code();
  }
  set_text_mode();
}
