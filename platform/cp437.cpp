/*
 * Converts CP437 bytes to UTF-8 through a glyph table; without `glyphs`, control bytes pass
 * through unchanged.
 */
#include "platform/cp437.h"

std::string cp437_to_utf8(const char* text, size_t length, bool glyphs) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (!glyphs && (b < 0x20 || b == 0x7F)) out += char(b);
    else append_utf8(out, CP437_GLYPHS[b]);
  }
  return out;
}
