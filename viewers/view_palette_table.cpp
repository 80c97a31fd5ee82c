#include "dialog/text_screens.h"
#include "platform/pc.h"
#include "support/primitives.h"
#include "viewers/picture_list.h"
#include "viewers/viewers.h"

namespace {

constexpr int32_t CELL = 12;  // pixels a side of each colour's square

}  // namespace

void view_palette_table(uint16_t index) {
  // The game's palette: 256 colours of 8-bit red, green and blue, shown in themselves.
  EntryWalk w{entry_source(index), 0};
  uint8_t palette[PALETTE_BYTES];
  if (!walk_read(w, palette, PALETTE_BYTES)) {
    say_list_refused(ListRefusal{"The palette holds %ld bytes, fewer than its 768: it is not shown.",
                                 long(w.source.available), 0});
    return;
  }
  set_mode_13h();
  for (uint8_t& c : palette) c = uint8_t(c >> 2);
  set_palette(palette);
  // A 16 x 16 grid from the top-left, colour 0 first, a row of 16 colours each.
  uint8_t* screen = far_bytes(MK_FP(GRAPHICS_SEGMENT, 0));
  for (int32_t colour = 0; colour < 256; ++colour)
    for (int32_t y = 0; y < CELL; ++y)
      for (int32_t x = 0; x < CELL; ++x)
        screen[(colour / 16 * CELL + y) * FRAME_WIDTH + colour % 16 * CELL + x] = uint8_t(colour);
  beep(600, 200);
  delay(300);
  drain_keyboard();
  read_scan_code();
  set_text_mode();
}
