// UTF-8 both ways, for the host's side of the machine's text: terminals, screen dumps,
// key scripts and the screen sources are UTF-8, while the program's text is CP437.
#pragma once

#include <cstddef>
#include <string>

// The length of the sequence a byte starts: 1 for ASCII, and for a byte that starts none.
constexpr size_t utf8_length(unsigned char lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }

// Decodes one UTF-8 sequence at s[i]; advances i. Invalid bytes come back as themselves.
constexpr char32_t utf8_next(const char* s, size_t n, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const size_t extra = utf8_length(b) - 1;
  if (extra == 0 || i + extra >= n + 1) {
    ++i;
    return b;
  }
  char32_t c = b & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    const auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) {
      ++i;
      return b;
    }
    c = (c << 6) | (t & 0x3F);
  }
  i += extra + 1;
  return c;
}

// Encodes `c` at `out` (room for four bytes); gives the number of bytes.
constexpr size_t utf8_encode(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = char(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = char(0xC0 | (c >> 6));
    out[1] = char(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = char(0xE0 | (c >> 12));
    out[1] = char(0x80 | ((c >> 6) & 0x3F));
    out[2] = char(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = char(0xF0 | (c >> 18));
  out[1] = char(0x80 | ((c >> 12) & 0x3F));
  out[2] = char(0x80 | ((c >> 6) & 0x3F));
  out[3] = char(0x80 | (c & 0x3F));
  return 4;
}

inline void append_utf8(std::string& out, char32_t c) {
  char bytes[4] = {};
  out.append(bytes, utf8_encode(c, bytes));
}
