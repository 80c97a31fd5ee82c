#include "platform/pc.h"
#include "support/primitives.h"
#include "support/resource_pack.h"
#include "viewers/picture_list.h"
#include "viewers/viewers.h"

namespace {

// 64 rows of 256 indices, one a light level, darkest last; the game's file may carry
// one byte more, which is not part of the picture.
constexpr int32_t MAP_WIDTH = 256, MAP_HEIGHT = 64;

}  // namespace

void view_colour_map(uint16_t index) {
  const PictureSource source = entry_source(index);
  if (source.available < MAP_WIDTH * MAP_HEIGHT) {
    say_list_refused(ListRefusal{"The colour map holds %ld bytes, fewer than its 16384: it is not shown.",
                                 long(source.available), 0});
    return;
  }
  set_mode_13h();
  load_palette_file("needed\\zeb.pal");
  draw_reduced_picture(source, 0, MAP_WIDTH, MAP_HEIGHT, 1, far_bytes(MK_FP(GRAPHICS_SEGMENT, 0)));
  beep(600, 200);
  delay(300);
  drain_keyboard();
  read_scan_code();
  set_text_mode();
}
