/*
 * Draws text in 8x16 glyphs straight into a frame buffer, reading the font afresh on each call and
 * drawing nothing when that load fails.
 */
#include "support/primitives.h"
#include "support/resource_pack.h"
#include "viewers/picture.h"

namespace {

constexpr uint16_t GLYPH_ROWS = 16, FONT_BYTES = 256 * GLYPH_ROWS;

}  // namespace

void draw_name(const char* text, uint16_t length, int32_t x, int32_t y, uint8_t colour, uint8_t* target) {
  uint8_t font[FONT_BYTES];
  if (!load_needed_file("needed\\zeb.fnt", font, FONT_BYTES)) return;
  for (uint16_t i = 0; i < length; ++i) {
    // The cast keeps codes above 127 from indexing before the font where char is signed; code 65
    // starts at byte 1040.
    const uint8_t* glyph = font + uint8_t(text[i]) * GLYPH_ROWS;
    for (int32_t row = 0; row < GLYPH_ROWS; ++row) {
      const int32_t sy = y + row;
      if (sy < 0 || sy >= SCREEN_ROOM_HEIGHT) continue;
      for (int32_t bit = 0; bit < 8; ++bit) {
        const int32_t sx = x + 8 * i + bit;
        // The leftmost pixel of a glyph row is its high bit, as the VGA draws it.
        if (sx >= 0 && sx < SCREEN_ROOM_WIDTH && (glyph[row] & (0x80 >> bit)))
          target[sy * FRAME_WIDTH + sx] = colour;
      }
    }
  }
}
