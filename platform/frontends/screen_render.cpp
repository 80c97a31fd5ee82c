/*
 * Turns the machine's video memory into pixels, resizing the caller's buffer and overwriting all
 * of it on each call. Text goes through the loaded font and a fixed 16-colour palette, graphics
 * through the DAC. Both colour tables hold 6-bit components, which are widened to 8 bits on the
 * way out.
 */
#include "platform/frontends/screen_render.h"

#include "platform/machine.h"
#include "platform/vga.h"

namespace {
// Copying the top two bits to the bottom reaches the full range: 63 gives 252 | 3 = 255, and 0
// stays 0.
uint8_t widen(uint8_t v6) { return uint8_t((v6 << 2) | (v6 >> 4)); }
}  // namespace

void render_text_xrgb(Machine& m, bool cursor_on, std::vector<uint32_t>& pixels) {
  pixels.resize(size_t(TEXT_PIXELS_WIDE) * TEXT_PIXELS_HIGH);  // every pixel is written
  const Vga& vga = m.vga();
  const uint8_t* text = m.text_memory();
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = uint32_t(widen(TEXT_PALETTE[i][0])) << 16 | uint32_t(widen(TEXT_PALETTE[i][1])) << 8 |
                 widen(TEXT_PALETTE[i][2]);
  // BIOS cursor values are in 8-line units; on the 16-line cell the VGA shows them doubled.
  const int cursor_first = (vga.cursor_start & 0x1F) * 2, cursor_last = (vga.cursor_end & 0x1F) * 2 + 1;
  const bool show_cursor = cursor_on && vga.cursor_visible();
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      const uint8_t c = text[(row * 80 + col) * 2], attr = text[(row * 80 + col) * 2 + 1];
      const uint32_t fg = colours[attr & 0x0F];
      const uint32_t bg = colours[attr >> 4];  // bit 7 as a bright background
      const bool cursor_here = show_cursor && row == vga.cursor_row && col == vga.cursor_col;
      const bool line_graphics = c >= 0xC0 && c <= 0xDF;  // the ninth column repeats the eighth
      // Top left pixel of the cell: row 1, column 2 starts at 16 * 720 + 18 = 11538.
      uint32_t* p = &pixels[size_t(row * 16) * TEXT_PIXELS_WIDE + size_t(col * 9)];
      for (int line = 0; line < 16; ++line, p += TEXT_PIXELS_WIDE) {
        const uint8_t bits = vga.font[c * 16 + line];
        // Nine dots, the leftmost in bit 8.
        unsigned dots = unsigned(bits) << 1 | (line_graphics ? bits & 1u : 0u);
        if (cursor_here && line >= cursor_first && line <= cursor_last) dots = 0x1FF;
        for (int x = 0; x < 9; ++x) p[x] = (dots >> (8 - x)) & 1 ? fg : bg;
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

void render_graphics_xrgb(Machine& m, std::vector<uint32_t>& pixels) {
  pixels.resize(320 * 200);
  const uint8_t* frame = m.graphics_memory();
  const auto& dac = m.vga().dac;
  uint32_t palette[256];
  // Each DAC entry is converted once per frame, so the 64,000 pixels need only a lookup.
  for (int i = 0; i < 256; ++i)
    palette[i] = uint32_t(widen(dac[i * 3])) << 16 | uint32_t(widen(dac[i * 3 + 1])) << 8 | widen(dac[i * 3 + 2]);
  for (int i = 0; i < 320 * 200; ++i) pixels[size_t(i)] = palette[frame[i]];
}
