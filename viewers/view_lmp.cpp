#include "dialog/text_screens.h"
#include "pack/pack_state.h"
#include "platform/pc.h"
#include "support/primitives.h"
#include "support/resource_pack.h"
#include "viewers/picture.h"
#include "viewers/viewers.h"

void view_lmp(uint16_t index) {
  const PictureSource source = entry_source(index);
  // Only the entry's bytes are the picture: a header field or rows past its end (the
  // next entry's bytes, the directory, the end of the file) are 0 or stay black.
  int32_t size[2] = {0, 0};
  if (source.available > 0) {
    dos_lseek(source.handle, source.file_pos, DOS_SEEK_SET);
    dos_read(source.handle, size, uint16_t(source.available < 8 ? source.available : 8));
  }
  const int32_t width = size[0], height = size[1];
  // A negative width gives no row length at all: said in one line, without a sound.
  if (width < 0) {
    open_dialog();
    cprintf("\r\n The picture is %ld x %ld pixels: a negative width, it is not shown.\r\n\r\n Press a key",
            long(width), long(height));
    discard_key();
    return;
  }
  set_mode_13h();
  load_palette_file("needed\\zeb.pal");
  // A picture larger than the screen is shown reduced: every n-th pixel of every n-th
  // row, for the smallest whole n that fits it; a height of 0 or less draws nothing.
  const int32_t n = reduction_factor(width, height, SCREEN_ROOM_WIDTH, SCREEN_ROOM_HEIGHT);
  draw_reduced_picture(source, 8, width, height, n, far_bytes(MK_FP(GRAPHICS_SEGMENT, 0)));
  beep(600, 200);
  delay(300);
  drain_keyboard();
  read_scan_code();
  set_text_mode();
}
