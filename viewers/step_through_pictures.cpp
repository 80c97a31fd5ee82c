#include "platform/pc.h"
#include "support/primitives.h"
#include "support/resource_pack.h"
#include "viewers/picture_list.h"

namespace {

// The palette a picture is shown in, 6-bit as the DAC takes it: its own (8-bit in the
// file) or ZEB's. False when neither is there, the DAC then left as it is.
bool palette_for(uint16_t index, const ListedPicture& p, uint8_t (&palette)[PALETTE_BYTES]) {
  if (p.palette_at < 0) return load_needed_file("needed\\zeb.pal", palette, PALETTE_BYTES) != 0;
  EntryWalk w{entry_source(index), p.palette_at};
  if (!walk_read(w, palette, PALETTE_BYTES)) return false;
  for (uint8_t& c : palette) c = uint8_t(c >> 2);
  return true;
}

// The darkest colour for the background and the brightest for the name, first of equals.
void pick_colours(const uint8_t (&palette)[PALETTE_BYTES], uint8_t& dark, uint8_t& bright) {
  int darkest = 1000, brightest = -1;
  for (int i = 0; i < 256; ++i) {
    const int sum = palette[3 * i] + palette[3 * i + 1] + palette[3 * i + 2];
    if (sum < darkest) darkest = sum, dark = uint8_t(i);
    if (sum > brightest) brightest = sum, bright = uint8_t(i);
  }
}

void show(uint16_t index, int32_t number, FindPicture find) {
  ListedPicture p{};
  p.transparent = -1;
  p.palette_at = -1;
  find(index, number, p);
  uint8_t palette[PALETTE_BYTES];
  uint8_t background = 0, ink = 15;
  if (palette_for(index, p, palette)) {
    set_palette(palette);
    pick_colours(palette, background, ink);
  }
  uint8_t* screen = far_bytes(MK_FP(GRAPHICS_SEGMENT, 0));
  fill_bytes(MK_FP(GRAPHICS_SEGMENT, 0), background, FRAME_BYTES);
  const int32_t room_height = p.name ? NAMED_ROOM_HEIGHT : SCREEN_ROOM_HEIGHT;
  const int32_t n = reduction_factor(p.width, p.height, SCREEN_ROOM_WIDTH, room_height);
  draw_reduced_picture(entry_source(index), p.at, p.width, p.height, n, screen, p.transparent);
  if (p.name) draw_name(p.name, p.name_length, 0, reduced_length(p.height, n), ink, screen);
}

}  // namespace

void step_through_pictures(uint16_t index, int32_t count, FindPicture find) {
  set_mode_13h();
  int32_t number = 0;
  show(index, number, find);
  for (;;) {
    const int c = getch();
    if (c == 0) {
      getch();  // an extended key returns, its scan code read with it
      break;
    }
    if (c == '+') {
      if (number < count - 1) show(index, ++number, find);
    } else if (c == '-') {
      if (number > 0) show(index, --number, find);
    } else {
      break;
    }
  }
  set_text_mode();
}
