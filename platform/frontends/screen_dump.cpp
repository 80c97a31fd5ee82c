/*
 * Saves the machine's current screen under a base path, with the video mode choosing the form.
 * Mode 13h is rendered to RGB and encoded as one image; otherwise each cell is split between two
 * files, row for row.
 */
#include "platform/frontends/screen_dump.h"

#include <cstdio>
#include <fstream>

#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/frontends/png_writer.h"
#include "platform/frontends/screen_render.h"

std::string text_screen_utf8(Machine& m) {
  const uint8_t* text = m.text_memory();
  std::string out;
  for (int row = 0; row < 25; ++row) {
    // A cell is two bytes, character first: row 1, column 2 is cell 82, with its character at byte
    // 164 and its attribute at 165.
    for (int col = 0; col < 80; ++col) append_utf8(out, CP437_GLYPHS[text[(row * 80 + col) * 2]]);
    out += '\n';
  }
  return out;
}

std::string text_screen_attributes(Machine& m) {
  const uint8_t* text = m.text_memory();
  std::string out;
  char hex[3];
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      std::snprintf(hex, sizeof hex, "%02X", text[(row * 80 + col) * 2 + 1]);
      out += hex;
    }
    out += '\n';
  }
  return out;
}

bool dump_screen(Machine& m, const std::string& base) {
  if (m.vga().mode == 0x13) {
    std::vector<uint8_t> rgb;
    render_graphics_rgb(m, rgb);
    return write_png_rgb(base + ".png", 320, 200, rgb.data());
  }
  std::ofstream txt(base + ".txt", std::ios::binary), attr(base + ".attr", std::ios::binary);
  txt << text_screen_utf8(m);
  attr << text_screen_attributes(m);
  return bool(txt) && bool(attr);
}
