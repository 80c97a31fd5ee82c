#include "pack/pack_state.h"
#include "platform/pc.h"
#include "support/primitives.h"
#include "support/resource_pack.h"
#include "viewers/picture.h"
#include "viewers/view_mdl.h"

namespace {

// The current skin (a group's first picture) from the pack into video memory at the
// top-left, reduced as a whole by n; the previous one is not cleared, as every skin of a
// model covers it.
void draw_skin(uint16_t index, const MdlHeader& h, int16_t skin, int32_t n) {
  const int16_t handle = pack_state.handle;
  const PictureSource source = entry_source(index);
  skip_skins(index, h, skin);
  skip_to_first_picture(handle);
  const int32_t at = dos_lseek(handle, 0, DOS_SEEK_CUR) - source.file_pos;
  draw_reduced_picture(source, at, h.skin_width, h.skin_height, n, far_bytes(MK_FP(GRAPHICS_SEGMENT, 0)));
}

}  // namespace

void view_skins(uint16_t index, const MdlHeader& header) {
  set_mode_13h();
  load_palette_file("needed\\zeb.pal");
  const int32_t n = reduction_factor(header.skin_width, header.skin_height, SCREEN_ROOM_WIDTH, SCREEN_ROOM_HEIGHT);
  // Skins 0 to 127 can be reached; + stops at the last of them.
  constexpr int16_t LAST_REACHABLE = 127;
  int16_t skin = 0;
  bool redraw = true;
  for (;;) {
    if (redraw) {
      draw_skin(index, header, skin, n);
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
