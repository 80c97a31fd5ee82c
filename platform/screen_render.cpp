/*
 * Converts the machine's current video state to rows of RGB bytes, three per pixel. Text cells
 * combine character, attribute, font and cursor; graphics bytes index the DAC directly. Each call
 * rewrites the whole buffer, so nothing carries over between frames.
 */
#include "platform/screen_render.h"

#include "platform/machine.h"
#include "platform/vga.h"

namespace {
// Repeats the top two bits at the bottom so the 6-bit range fills 8 bits: 0 stays 0 and 63 becomes
// 252 + 3 = 255.
uint8_t widen(uint8_t v6) { return uint8_t((v6 << 2) | (v6 >> 4)); }
}  // namespace

void render_text_rgb(Machine& m, bool cursor_on, std::vector<uint8_t>& rgb) {
  rgb.assign(size_t(TEXT_PIXELS_WIDE) * TEXT_PIXELS_HIGH * 3, 0);
  const Vga& vga = m.vga();
  const uint8_t* text = m.text_memory();
  // BIOS cursor values are in 8-line units; on the 16-line cell the VGA shows them doubled.
  const int cursor_first = (vga.cursor_start & 0x1F) * 2, cursor_last = (vga.cursor_end & 0x1F) * 2 + 1;
  const bool show_cursor = cursor_on && vga.cursor_visible();
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      const uint8_t c = text[(row * 80 + col) * 2], attr = text[(row * 80 + col) * 2 + 1];
      const uint8_t* fg = TEXT_PALETTE[attr & 0x0F];
      const uint8_t* bg = TEXT_PALETTE[attr >> 4];  // bit 7 as a bright background
      const bool cursor_here = show_cursor && row == vga.cursor_row && col == vga.cursor_col;
      for (int line = 0; line < 16; ++line) {
        const uint8_t bits = vga.font[c * 16 + line];
        const bool cursor_line = cursor_here && line >= cursor_first && line <= cursor_last;
        for (int x = 0; x < 9; ++x) {
          // Bit 7 is the leftmost pixel. Repeating the eighth column lets horizontal box-drawing
          // rules join across cells.
          bool on = x < 8 ? (bits >> (7 - x)) & 1 : (c >= 0xC0 && c <= 0xDF) && (bits & 1);
          if (cursor_line) on = true;
          const uint8_t* colour = on ? fg : bg;
          uint8_t* p = &rgb[(size_t(row * 16 + line) * TEXT_PIXELS_WIDE + size_t(col * 9 + x)) * 3];
          p[0] = widen(colour[0]);
          p[1] = widen(colour[1]);
          p[2] = widen(colour[2]);
        }
      }
    }
}

void render_graphics_rgb(Machine& m, std::vector<uint8_t>& rgb) {
  rgb.resize(320 * 200 * 3);
  const uint8_t* frame = m.graphics_memory();
  const auto& dac = m.vga().dac;
  for (int i = 0; i < 320 * 200; ++i)
    for (int c = 0; c < 3; ++c) rgb[size_t(i) * 3 + c] = widen(dac[frame[i] * 3 + c]);
}
