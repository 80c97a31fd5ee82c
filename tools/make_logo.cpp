// Build tool: draws ZEB's start-up logo and writes it as an 8-bit, version-5 PCX
// picture of 320x200 in the game palette, with the program's own PCX row encoder.
//   make_logo ZEB.PAL OUT.pcx
// The picture: the word ZEB in big block letters shaded from yellow to red with a
// shadow, over a dark gradient, and "PAK BROWSER" beneath it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/tool_io.h"
#include "formats/pcx.h"

namespace {

constexpr int W = 320, H = 200;

// 5x7 letters, one string per row, '#' set.
struct Glyph {
  char c;
  const char* rows[7];
};
const Glyph GLYPHS[] = {
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
};

const Glyph* glyph(char c) {
  for (const Glyph& g : GLYPHS)
    if (g.c == c) return &g;
  return nullptr;
}

struct Rgb {
  int r, g, b;
};

Rgb mix(Rgb a, Rgb b, int num, int den) {
  return {a.r + (b.r - a.r) * num / den, a.g + (b.g - a.g) * num / den, a.b + (b.b - a.b) * num / den};
}

// The palette index nearest to a colour (8-bit components).
uint8_t nearest(const std::vector<uint8_t>& pal8, Rgb c) {
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < 256; ++i) {
    const long dr = pal8[size_t(i) * 3] - c.r, dg = pal8[size_t(i) * 3 + 1] - c.g, db = pal8[size_t(i) * 3 + 2] - c.b;
    const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return uint8_t(best);
}

// Marks the cells of `text` drawn at (x, y) with square cells of `cell` pixels.
void stamp(std::vector<uint8_t>& mask, const char* text, int x, int y, int cell, int gap) {
  for (const char* p = text; *p; ++p, x += 5 * cell + gap) {
    const Glyph* g = glyph(*p);
    if (!g) continue;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (g->rows[row][col] == '#')
          for (int dy = 0; dy < cell; ++dy)
            for (int dx = 0; dx < cell; ++dx) {
              const int px = x + col * cell + dx, py = y + row * cell + dy;
              if (px >= 0 && px < W && py >= 0 && py < H) mask[size_t(py * W + px)] = 1;
            }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_logo ZEB.PAL OUT.pcx\n");
    return 2;
  }
  std::vector<uint8_t> pal6;
  if (!tool_io::read_file(argv[1], pal6) || pal6.size() != 768) {
    std::fprintf(stderr, "make_logo: %s is not a 768-byte palette\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> pal8(768);
  for (size_t i = 0; i < 768; ++i) pal8[i] = uint8_t(pal6[i] * 4);

  // The big word: 14-pixel cells, letters 70x98 with 14 pixels between them.
  const int cell = 14, gap = 14;
  const int word_w = 3 * 5 * cell + 2 * gap, word_x = (W - word_w) / 2, word_y = 26;
  std::vector<uint8_t> word(W * H, 0), shadow(W * H, 0), small(W * H, 0);
  stamp(word, "ZEB", word_x, word_y, cell, gap);
  stamp(shadow, "ZEB", word_x + 5, word_y + 5, cell, gap);
  const char* subtitle = "PAK BROWSER";
  const int small_cell = 2, small_gap = 4;
  const int small_w = int(std::strlen(subtitle)) * (5 * small_cell + small_gap) - small_gap;
  stamp(small, subtitle, (W - small_w) / 2, word_y + 7 * cell + 20, small_cell, small_gap);

  std::vector<uint8_t> pixels(W * H);
  const Rgb sky_top{8, 8, 24}, sky_bottom{56, 28, 16};
  const Rgb fire_top{255, 236, 120}, fire_bottom{196, 32, 0};
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const size_t i = size_t(y * W + x);
      Rgb c = mix(sky_top, sky_bottom, y, H - 1);
      if (shadow[i]) c = {4, 2, 0};
      if (word[i]) {
        c = mix(fire_top, fire_bottom, y - word_y, 7 * cell);
        // A light rim along the top and left edges of each letter.
        const bool rim = (y > 0 && !word[i - W]) || (x > 0 && !word[i - 1]);
        if (rim) c = {255, 255, 216};
      }
      if (small[i]) c = {176, 176, 160};
      pixels[i] = nearest(pal8, c);
    }

  std::vector<uint8_t> out;
  const PcxHeader header = make_pcx_header(W, H);
  const auto* h = reinterpret_cast<const uint8_t*>(&header);
  out.insert(out.end(), h, h + sizeof header);
  std::vector<uint8_t> encoded(2 * W);
  for (int y = 0; y < H; ++y) {
    const uint16_t n = encode_pcx_row(&pixels[size_t(y * W)], W, encoded.data());
    out.insert(out.end(), encoded.begin(), encoded.begin() + n);
  }
  out.push_back(PCX_PALETTE_MARKER);
  out.insert(out.end(), pal8.begin(), pal8.end());
  if (out.size() > 0xFFFF) {
    std::fprintf(stderr, "make_logo: the logo takes %zu bytes; ZEB reads one of less than 64 KB\n", out.size());
    return 1;
  }
  if (!tool_io::write_file(argv[2], out)) {
    std::fprintf(stderr, "make_logo: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
