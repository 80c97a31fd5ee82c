// Build tool: converts the text drawing of a screen (see screen_source.h) into the
// 4,000-byte TextScreen that ZEB copies to text video memory.
#include <cstdio>
#include <string>

#include "tools/screen_source.h"
#include "tools/tool_io.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_screen SOURCE.txt OUT.bin\n");
    return 2;
  }
  screen_source::Screen screen{};
  std::string error;
  if (!screen_source::parse_file(argv[1], screen, error)) {
    std::fprintf(stderr, "make_screen: %s\n", error.c_str());
    return 1;
  }
  if (!tool_io::write_file(argv[2], screen.data(), screen.size())) {
    std::fprintf(stderr, "make_screen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
