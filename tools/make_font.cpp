// Build tool: makes ZEB's character set from the ROM font and the drawings of the icon
// characters 01h-06h (sound, picture and 3D-model pictures, two cells each).
//
// Drawing format:
//   # a comment
//   glyph 01 02        the codes drawn side by side in the 16 rows that follow
//   ##..##..........   16 rows, 8 columns per code: '#' pixel on, '.' pixel off
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/tool_io.h"

namespace {

// Replaces the icon glyphs in a ROM font image with hand-drawn ones and writes the result as a new
// font. The font is one flat byte array, 16 bytes per character and one bit per pixel, which main
// loads, draw_icons edits in place and main saves. Any failure ends the run before the output is
// written, so a half-edited font never reaches the disk.
constexpr int GLYPH_ROWS = 16;
constexpr int FONT_BYTES = 256 * GLYPH_ROWS;
constexpr int FIRST_ICON = 0x01, LAST_ICON = 0x06;

// Rows must match the drawing width exactly, so a carriage return or stray blank at the end would
// otherwise be counted as pixels.
std::string rstrip(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

bool fail(const std::string& message) {
  std::fprintf(stderr, "make_font: %s\n", message.c_str());
  return false;
}

bool draw_icons(const std::string& path, const std::string& text, std::vector<uint8_t>& font) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string s; std::getline(in, s);) lines.push_back(rstrip(s));
  bool drawn[256] = {};
  // Lines and columns are reported from 1; column 0 means the message concerns the whole line.
  auto at = [&](size_t line, size_t column = 0) {
    return path + ":" + std::to_string(line + 1) + (column ? ":" + std::to_string(column) : "") + ": ";
  };

  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const auto first = line.find_first_not_of(" \t");
    // This test sees only lines between drawings. Pixel rows may also start with '#', but the skip
    // at the loop's end keeps them from being taken for comments.
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword != "glyph") return fail(at(i) + "expected \"glyph XX [YY...]\" or a comment");
    std::vector<int> codes;
    for (std::string word; words >> word;) {
      char* end = nullptr;
      const long code = std::strtol(word.c_str(), &end, 16);
      // The range check must come before drawn[code], which a negative or large code would index
      // out of bounds.
      if (*end != '\0' || code < FIRST_ICON || code > LAST_ICON)
        return fail(at(i) + "\"" + word + "\" is not an icon code (hex 01 to 06)");
      if (drawn[code]) return fail(at(i) + "character " + word + " is drawn twice");
      drawn[code] = true;
      codes.push_back(int(code));
    }
    if (codes.empty()) return fail(at(i) + "\"glyph\" needs the codes it draws");
    const size_t width = 8 * codes.size();
    if (lines.size() - i - 1 < size_t(GLYPH_ROWS))
      return fail(at(i) + "a drawing needs 16 rows after this line");
    for (int row = 0; row < GLYPH_ROWS; ++row) {
      const size_t n = i + 1 + size_t(row);
      const std::string& r = lines[n];
      if (r.size() != width)
        return fail(at(n) + "drawing row " + std::to_string(row + 1) + " is " + std::to_string(r.size()) +
                    " characters wide; " + std::to_string(codes.size()) + " glyphs need " + std::to_string(width));
      for (size_t col = 0; col < width; ++col) {
        if (r[col] != '#' && r[col] != '.')
          return fail(at(n, col + 1) + "only '#' (on) and '.' (off) may draw a glyph");
        // For "glyph 01 02", column 11 of row 3 belongs to codes[1] = 2, so it lands in byte 2 *
        // 16 + 3 = 35 as bit 0x80 >> 3 = 0x10.
        uint8_t& bits = font[size_t(codes[col / 8]) * GLYPH_ROWS + size_t(row)];
        // Clears the ROM font's row once per glyph, before its first pixel is set.
        if (col % 8 == 0) bits = 0;
        if (r[col] == '#') bits |= uint8_t(0x80 >> (col % 8));
      }
    }
    // Stops on the last row; the loop's own ++i then moves past it.
    i += GLYPH_ROWS;
  }
  for (int code = FIRST_ICON; code <= LAST_ICON; ++code) {
    char name[8];
    std::snprintf(name, sizeof name, "%02X", code);
    if (!drawn[code]) return fail(path + ": character " + name + " is not drawn");
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_font ROM_FONT.bin ICONS.txt OUT.fnt\n");
    return 2;
  }
  std::vector<uint8_t> font;
  // The exact size keeps every icon index in draw_icons inside the buffer.
  if (!tool_io::read_file(argv[1], font) || font.size() != size_t(FONT_BYTES)) {
    std::fprintf(stderr, "make_font: %s is not a 4,096-byte 8x16 font\n", argv[1]);
    return 1;
  }
  std::string icons;
  if (!tool_io::read_text(argv[2], icons)) {
    std::fprintf(stderr, "make_font: cannot read %s\n", argv[2]);
    return 1;
  }
  if (!draw_icons(argv[2], icons, font)) return 1;
  if (!tool_io::write_file(argv[3], font)) {
    std::fprintf(stderr, "make_font: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
