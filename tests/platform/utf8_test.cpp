// UTF-8 both ways, as the host's side of the machine's text uses it.
#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"

namespace {

// The boundaries of each sequence length, encoded and decoded back.
TEST(Utf8, EncodesAndDecodesEveryLength) {
  struct Case {
    char32_t c;
    std::string bytes;
  };
  const Case cases[] = {
      {0x00, std::string(1, '\0')}, {0x41, "A"},           {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},           {0xE9, "\xC3\xA9"},     {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},      {0x2500, "\xE2\x94\x80"}, {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(uint32_t(c.c)));
    std::string out = "x";
    append_utf8(out, c.c);
    EXPECT_EQ(out, "x" + c.bytes);
    EXPECT_EQ(utf8_length(static_cast<unsigned char>(c.bytes[0])), c.bytes.size());
    size_t i = 0;
    EXPECT_EQ(utf8_next(c.bytes.data(), c.bytes.size(), i), c.c);
    EXPECT_EQ(i, c.bytes.size());
  }
}

// A byte that starts no whole sequence comes back as itself, one byte on.
TEST(Utf8, InvalidBytesComeBackAsThemselves) {
  struct Case {
    std::string bytes;
    char32_t first;
  };
  const Case cases[] = {
      {"\x80", 0x80},              // a continuation byte alone
      {"\xE2\x94", 0xE2},          // cut short by the end
      {"\xC3" "A", 0xC3},          // no continuation
      {"\xF0\x90\x80" "A", 0xF0},  // one missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    size_t i = 0;
    EXPECT_EQ(utf8_next(c.bytes.data(), c.bytes.size(), i), c.first);
    EXPECT_EQ(i, 1u);
  }
  static_assert([] {
    size_t i = 0;
    return utf8_next("\xE2\x94\x80", 3, i) == 0x2500 && i == 3;
  }(), "decodes at compile time, for the CP437 literals");
}

}  // namespace
