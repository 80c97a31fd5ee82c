// The build tools refuse malformed sources with a message that says where, and write
// nothing then.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/platform/test_support.h"

namespace {

// Runs the built tools through the shell on small sources written by each test, then checks exit
// status, error text and output file. Each test first proves that a good source is accepted, so
// the refusals that follow come from the one thing changed. Files have relative names, so a
// TempDir must be alive before anything is written or run.
const std::string TOOLS = std::string(ZEB_BUILD_DIR) + "/tools/";

// The status is what std::system returned, not a decoded exit code, so it is compared with zero
// and nothing else.
struct ToolRun {
  int status;
  std::string message;
};

ToolRun run(const std::string& command) {
  const int status = std::system((command + " 2>stderr.txt").c_str());
  return {status, read_file("stderr.txt")};
}

// Pads by bytes, not characters, and the text must not be longer than the width, or the
// subtraction wraps around.
std::string row(const std::string& text, size_t width = 80) { return text + std::string(width - text.size(), ' '); }

// A screen source whose text row 3 (file line 5) and colour row 3 are given.
std::string screen_source(const std::string& text_row3, const std::string& colour_row3) {
  std::string s = "# test\ncolour W = 1F\ntext\n";
  // Row 1 is padded by hand: its 6 characters take 16 bytes, so row() would stop at 70 characters.
  for (int r = 1; r <= 25; ++r) s += (r == 3 ? text_row3 : r == 1 ? "☺☻ ╔═╗" + std::string(74, ' ') : row("")) + "\n";
  s += "colours\n";
  for (int r = 1; r <= 25; ++r) s += (r == 3 ? colour_row3 : std::string(80, 'W')) + "\n";
  return s;
}

std::string without_colours() {
  const std::string s = screen_source(row(""), std::string(80, 'W'));
  return s.substr(0, s.find("colours\n"));
}

TEST(MakeScreen, WritesCellsAndRefusesBadSources) {
  TempDir dir;
  write_file("good.txt", screen_source(row("x"), std::string(80, 'W')));
  ASSERT_EQ(run(TOOLS + "make_screen good.txt good.bin").status, 0);
  const std::string bin = read_file("good.bin");
  ASSERT_EQ(bin.size(), 4000u);
  // The UTF-8 symbols come out as single CP437 bytes, each followed by the attribute 1F that W
  // stands for.
  EXPECT_EQ(bin.substr(0, 12), std::string("\x01\x1F\x02\x1F \x1F\xC9\x1F\xCD\x1F\xBB\x1F", 12));

  // Messages give file, line and column. A 79-wide row is reported at column 80, the first one
  // missing, and an 81-wide row at column 81, the first one too many.
  const struct {
    const char* what;
    std::string source;
    const char* message;
  } cases[] = {
      {"short text row", screen_source(row("x", 79), std::string(80, 'W')), "good.txt:6:80: text row 3 is 79"},
      {"wide text row", screen_source(row("x", 81), std::string(80, 'W')), "good.txt:6:81: text row 3 is 81"},
      {"no CP437 code", screen_source(row("ab€"), std::string(80, 'W')), "good.txt:6:3: U+20AC"},
      {"tab", screen_source(row("a\t", 81), std::string(80, 'W')), "good.txt:6:2: tab"},
      {"broken UTF-8", screen_source(row("a\xFF", 81), std::string(80, 'W')), "good.txt:6:2: invalid UTF-8"},
      {"key not in legend", screen_source(row(""), std::string(40, 'W') + "Q" + std::string(39, 'W')),
       "good.txt:32:41: colour key U+0051 'Q'"},
      {"short colour row", screen_source(row(""), std::string(79, 'W')), "good.txt:32:80: colours row 3 is 79"},
      {"no colours", without_colours(),
       "missing the colours layer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("good.txt", c.source);
    // An output left by an earlier case would make the check below fail for the wrong reason.
    std::filesystem::remove("bad.bin");
    const ToolRun r = run(TOOLS + "make_screen good.txt bad.bin");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    EXPECT_FALSE(std::filesystem::exists("bad.bin"));
  }
}

TEST(MakeFontAndArchive, RefuseMalformedInput) {
  TempDir dir;
  write_file("rom.bin", std::string(4096, '\0'));
  // Repeats one drawing row; two codes share a drawing 16 pixels wide, a single code has 8.
  auto glyph = [](const char* codes, const std::string& row, int rows = 16) {
    std::string s = std::string("glyph ") + codes + "\n";
    for (int r = 0; r < rows; ++r) s += row + "\n";
    return s;
  };
  const std::string pair = std::string(16, '.');
  write_file("icons.txt", glyph("01 02", pair) + glyph("03 04", pair) + glyph("05", "#.......") + glyph("06", "#......."));
  ASSERT_EQ(run(TOOLS + "make_font rom.bin icons.txt out.fnt").status, 0);
  // Byte 80 is the top row of character 5. The ROM is all zeros, so 0x80 can only come from the
  // icon, whose leftmost pixel is the high bit.
  EXPECT_EQ(uint8_t(read_file("out.fnt")[5 * 16]), 0x80);

  // 65536 bytes is the smallest size that must be refused.
  write_file("big.bin", std::string(65536, 'x'));
  write_file("ok.bin", "ok");
  const struct {
    const char* what;
    std::string icons;
    std::string command;
    const char* message;
  } cases[] = {
      {"narrow row", glyph("01 02", std::string(15, '.')), "make_font rom.bin icons.txt out.fnt",
       "icons.txt:2: drawing row 1 is 15 characters wide"},
      {"bad pixel", glyph("01", "...x...."), "make_font rom.bin icons.txt out.fnt", "icons.txt:2:4: only '#'"},
      {"not an icon", glyph("41", "........"), "make_font rom.bin icons.txt out.fnt", "\"41\" is not an icon code"},
      {"missing icons", glyph("01 02", pair), "make_font rom.bin icons.txt out.fnt", "character 03 is not drawn"},
      {"short drawing", glyph("01", "........", 5), "make_font rom.bin icons.txt out.fnt", "needs 16 rows"},
      {"long member name", "", "make_tpk out.fnt needed\\\\" + std::string(53, 'n') + "=ok.bin",
       "names must be shorter than 60"},
      {"big member", "", "make_tpk out.fnt 'needed\\big.bin=big.bin'", "smaller than 64 KB"},
  };
  // The archive cases also write to out.fnt, so one existence check serves both tools.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("icons.txt", c.icons);
    std::filesystem::remove("out.fnt");
    const ToolRun r = run(TOOLS + c.command);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    EXPECT_FALSE(std::filesystem::exists("out.fnt"));
  }

  // Names of up to 59 bytes are kept whole, NUL-terminated in the 60-byte field.
  const std::string name59 = "needed\\" + std::string(52, 'n');
  ASSERT_EQ(run(TOOLS + "make_tpk out.tpk '" + name59 + "=ok.bin'").status, 0);
  const std::string tpk = read_file("out.tpk");
  // Header, the 2 bytes of ok.bin, then one record, whose name field therefore starts at byte 20.
  ASSERT_EQ(tpk.size(), 18u + 2 + 68);
  EXPECT_EQ(tpk.substr(20, 60), name59 + '\0');
}

}  // namespace
