// Build tool: turns the game palette, kept as a text table of 8-bit figures
// ("index red green blue" per line, '#' comments), into the 768-byte palette of
// 6-bit VGA DAC values that ZEB loads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/tool_io.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_palette PALETTE.txt OUT.pal\n");
    return 2;
  }
  std::string text;
  if (!tool_io::read_text(argv[1], text)) {
    std::fprintf(stderr, "make_palette: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> pal;
  std::istringstream in(text);
  int line_number = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    long v[4];
    int n = 0;
    for (std::string word; fields >> word; ++n) {
      char* end = nullptr;
      const long value = std::strtol(word.c_str(), &end, 10);
      if (n >= 4 || *end != '\0' || word.empty()) {
        n = -1;
        break;
      }
      v[n] = value;
    }
    if (n == 0) continue;
    const int index = int(pal.size() / 3);
    if (n != 4) {
      std::fprintf(stderr, "make_palette: %s:%d: expected \"index red green blue\"\n", argv[1], line_number);
      return 1;
    }
    if (v[0] != index) {
      std::fprintf(stderr, "make_palette: %s:%d: index %ld where %d is due (entries 0-255 in order)\n", argv[1],
                   line_number, v[0], index);
      return 1;
    }
    for (int c = 1; c <= 3; ++c) {
      if (v[c] < 0 || v[c] > 255) {
        std::fprintf(stderr, "make_palette: %s:%d: %ld is outside 0-255\n", argv[1], line_number, v[c]);
        return 1;
      }
      pal.push_back(uint8_t(v[c] / 4));  // the DAC takes 6 bits per component
    }
  }
  if (pal.size() != 768) {
    std::fprintf(stderr, "make_palette: %s has %zu entries; a palette has 256\n", argv[1], pal.size() / 3);
    return 1;
  }
  if (!tool_io::write_file(argv[2], pal)) {
    std::fprintf(stderr, "make_palette: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
