#include "pack/pack_state.h"
#include "platform/pc.h"
#include "support/primitives.h"
#include "support/resource_pack.h"
#include "viewers/view_mdl.h"

namespace {

// The current skin (a group's first picture) straight from the pack into video memory
// at the top-left; the previous one is not cleared, as every skin of a model covers it.
void draw_skin(uint16_t index, const MdlHeader& h, int16_t skin) {
  const int16_t handle = pack_state.handle;
  skip_skins(index, h, skin);
  skip_to_first_picture(handle);
  for (int32_t row = 0; row < h.skin_height; ++row)
    dos_read(handle, far_bytes(MK_FP(GRAPHICS_SEGMENT, uint16_t(row * FRAME_WIDTH))), uint16_t(h.skin_width));
}

}  // namespace

void view_skins(uint16_t index, const MdlHeader& header) {
  if (header.skin_width > MDL_MAX_SKIN_WIDTH || header.skin_height > MDL_MAX_SKIN_HEIGHT) {
    say_skins_too_large(header);
    return;
  }
  set_mode_13h();
  load_palette_file("needed\\zeb.pal");
  // Skins 0 to 127 can be reached; + stops at the last of them.
  constexpr int16_t LAST_REACHABLE = 127;
  int16_t skin = 0;
  bool redraw = true;
  for (;;) {
    if (redraw) {
      draw_skin(index, header, skin);
      redraw = false;
    }
    if (!kbhit()) continue;
    int c = getch();
    if (c == 0) {
      // An extended key does nothing; its scan code is read with it.
      getch();
      continue;
    }
    c = upcase_letter(uint8_t(c));
    if (c == '+' && skin != header.num_skins - 1 && skin < LAST_REACHABLE) {
      ++skin;
      redraw = true;
    } else if (c == '-' && skin != 0) {
      --skin;
      redraw = true;
    }
    if (c == '0' || c == 27) break;
  }
  set_text_mode();
}
