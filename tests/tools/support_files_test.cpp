// The built support files, the resource archive and the demo pack, read back with
// small readers of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fixtures/pack_bytes.h"
#include "tests/platform/test_support.h"

// Loads each built file whole into a byte string and checks its layout by offset: archive, text
// screens, font, palette and demo pack. The tests share no changing state, so they can run in any
// order. Inside a test, though, the size assertions must come before the indexed reads, because
// indexing a std::string past its end is not checked. The font test compares against the ROM table
// declared here, which is linked in from elsewhere.
extern const uint8_t ROM_FONT_8X16[256 * 16];

namespace {

const std::string BUILD = ZEB_BUILD_DIR;

std::string needed(const std::string& name) { return read_file(BUILD + "/needed/" + name); }

// Rows and columns count from 1, and a cell is two bytes, character then attribute. Row 6, column
// 1 gives (5 * 80 + 0) * 2 = 800 for the character and 801 for the attribute. The caller must have
// checked that the screen is 4000 bytes long.
uint8_t cell_char(const std::string& s, int row, int col) { return uint8_t(s[((row - 1) * 80 + col - 1) * 2]); }
uint8_t cell_attr(const std::string& s, int row, int col) { return uint8_t(s[((row - 1) * 80 + col - 1) * 2 + 1]); }

// Keeps the even bytes, so a 4000-byte screen becomes 2000 characters with no line breaks; row r
// starts at (r - 1) * 80.
std::string screen_text(const std::string& s) {
  std::string t;
  for (size_t i = 0; i < s.size(); i += 2) t += s[i];
  return t;
}

const char* const SCREENS[] = {"zeb.bin", "small.bin", "zebhelp.bin", "zebend.bin", "newpack.bin"};

// The header takes 18 bytes: a 10-byte signature, then the directory's offset and the member
// count. A directory record takes 68: a 60-byte name, then the member's offset and length.
TEST(ResourceArchive, HeaderDirectoryAtEndAndMembersEqualTheNeededFiles) {
  const std::string tpk = read_file(BUILD + "/zeb.tpk");
  ASSERT_GE(tpk.size(), 18u);
  EXPECT_EQ(tpk.substr(0, 10), "TAVRENPACK");
  const uint32_t dir = le32_at(tpk, 10), count = le32_at(tpk, 14);
  ASSERT_EQ(count, 8u);
  ASSERT_EQ(size_t(dir) + 68 * count, tpk.size()) << "the directory is the last thing in the file";
  std::vector<std::string> names;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t rec = dir + 68 * i;
    const std::string field = tpk.substr(rec, 60);
    // A terminator must be present before the name is cut at it, which limits names to 59 bytes.
    ASSERT_NE(field.find('\0'), std::string::npos);
    const std::string name = field.substr(0, field.find('\0'));
    const uint32_t offset = le32_at(tpk, rec + 60), length = le32_at(tpk, rec + 64);
    ASSERT_GE(offset, 18u);
    ASSERT_LE(size_t(offset) + length, size_t(dir)) << name;
    // rfind with position 0 matches at the start alone, so this is a prefix test; the 7 characters
    // are then dropped to get the file's name on disk.
    ASSERT_EQ(name.rfind("needed\\", 0), 0u) << name;
    EXPECT_EQ(tpk.substr(offset, length), needed(name.substr(7))) << name;
    names.push_back(name);
  }
  // With exactly eight records, finding these eight different names also rules out duplicates and
  // strangers.
  for (const char* n :
       {"zeb.fnt", "zeb.pal", "zeb.bin", "small.bin", "zebhelp.bin", "zebend.bin", "newpack.bin", "zeblogo.pcx"})
    EXPECT_NE(std::find(names.begin(), names.end(), std::string("needed\\") + n), names.end()) << n;
}

TEST(Screens, AreTextScreensWithTheRegionsTheProgramWritesLeftFree) {
  for (const char* name : SCREENS) EXPECT_EQ(needed(name).size(), 4000u) << name;

  const std::string zeb = needed("zeb.bin");
  ASSERT_EQ(zeb.size(), 4000u);
  for (int row = 6; row <= 15; ++row)
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(cell_char(zeb, row, col), ' ') << "list row " << row << " column " << col;
      ASSERT_EQ(cell_attr(zeb, row, col), 0x1F) << "list row " << row << " column " << col;
    }
  // The column titles stand over the list's columns: the type label starts at column 67.
  bool type_title = false;
  // Column 67 is index 66 of a row, so on row 5 the title would start at 4 * 80 + 66 = 386.
  for (int row = 1; row <= 5; ++row) type_title |= screen_text(zeb).substr((row - 1) * 80 + 66, 4) == "Type";
  EXPECT_TRUE(type_title);

  const std::string small = needed("small.bin");
  ASSERT_EQ(small.size(), 4000u);
  for (int row = 16; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      // The top and bottom lines may carry a title; their ends are frame.
      const bool frame = col == 1 || col == 80 || ((row == 16 || row == 25) && (col == 2 || col == 79));
      // Columns 3 to 78 of rows 16 and 25 go unchecked, since a title there may hold anything.
      if ((row == 16 || row == 25) && !frame) continue;
      if (frame) {
        ASSERT_NE(cell_char(small, row, col), ' ') << "frame at row " << row << " column " << col;
      } else {
        ASSERT_EQ(cell_char(small, row, col), ' ') << "dialog row " << row << " column " << col;
        ASSERT_EQ(cell_attr(small, row, col), 0x1F) << "dialog row " << row << " column " << col;
      }
    }

  const std::string end = needed("zebend.bin");
  ASSERT_EQ(end.size(), 4000u);
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(cell_char(end, 25, col), ' ') << "row 25 is for the prompt";
}

TEST(Screens, HelpNamesEveryKeyOfTheBrowser) {
  const std::string help = screen_text(needed("zebhelp.bin"));
  // The space after F1 keeps the text "F10" from satisfying it. The four codes are the CP437
  // arrows up, down, left and right.
  for (const char* key : {"F1 ", "F2 ", "F3 ", "F4 ", "F5 ", "F6 ", "F7 ", "F8 ", "F10", "Home", "End", "PgUp", "PgDn",
                          "\x18", "\x19", "\x1B", "\x1A", "Esc", "Press a key"})
    EXPECT_NE(help.find(key), std::string::npos) << key;
}

TEST(Font, IsTheRomFontWithOwnIconCharacters) {
  const std::string font = needed("zeb.fnt");
  ASSERT_EQ(font.size(), 4096u);
  for (int code = 0; code < 256; ++code) {
    const std::string glyph = font.substr(code * 16, 16);
    // The length is passed explicitly because glyph rows are often zero, and a plain C string
    // would end at the first of them.
    const std::string rom(reinterpret_cast<const char*>(ROM_FONT_8X16) + code * 16, 16);
    if (code >= 1 && code <= 6) {
      EXPECT_NE(glyph, rom) << "character " << code;
      EXPECT_NE(glyph, std::string(16, '\0')) << "character " << code;
    } else {
      EXPECT_EQ(glyph, rom) << "character " << code;
    }
  }
}

TEST(Palette, HoldsSixBitDacValues) {
  const std::string pal = needed("zeb.pal");
  ASSERT_EQ(pal.size(), 768u);
  // Expected values are 8-bit colours divided by 4 with the remainder dropped: 159, 91, 83 becomes
  // 39, 22, 20, stored at bytes 765 to 767 for index 255.
  const struct {
    int index;
    uint8_t r, g, b;
  } cases[] = {{0, 0, 0, 0}, {1, 15 / 4, 15 / 4, 15 / 4}, {16, 15 / 4, 11 / 4, 7 / 4}, {254, 63, 63, 63},
               {255, 159 / 4, 91 / 4, 83 / 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(uint8_t(pal[c.index * 3]), c.r) << c.index;
    EXPECT_EQ(uint8_t(pal[c.index * 3 + 1]), c.g) << c.index;
    EXPECT_EQ(uint8_t(pal[c.index * 3 + 2]), c.b) << c.index;
  }
  // Without the cast, a byte of 0x80 or more would be negative where char is signed and would pass
  // the limit.
  for (char v : pal) ASSERT_LE(uint8_t(v), 63);
}

TEST(Palette, MatchesTheGamePaletteOfTheFreeData) {
  const std::string lmp = read_file(std::string(ZEB_REALDATA_DIR) + "/librequake/lq1/gfx/palette.lmp");
  if (lmp.size() != 768) GTEST_SKIP() << "realdata palette.lmp not found";
  const std::string pal = needed("zeb.pal");
  ASSERT_EQ(pal.size(), 768u);
  for (size_t i = 0; i < 768; ++i) ASSERT_EQ(uint8_t(pal[i]), uint8_t(lmp[i]) / 4) << "byte " << i;
}

TEST(DemoPack, IsAPackWithItsDirectoryAtTheEnd) {
  const std::string pak = read_file(BUILD + "/demo.pak");
  ASSERT_GE(pak.size(), 12u);
  EXPECT_EQ(pak.substr(0, 4), "PACK");
  const uint32_t dir = le32_at(pak, 4), length = le32_at(pak, 8);
  // Unlike the archive, the pack header stores the directory's length in bytes, so the entry count
  // is that length over 64.
  ASSERT_EQ(length % 64, 0u);
  ASSERT_EQ(size_t(dir) + length, pak.size());
  const uint32_t count = length / 64;
  EXPECT_GE(count, 30u);
  EXPECT_LE(count, 500u);
  int longest = 0, nested = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t rec = dir + 64 * i;
    const std::string field = pak.substr(rec, 56);
    ASSERT_NE(field.find('\0'), std::string::npos) << "entry " << i << " is NUL-terminated";
    const std::string name = field.substr(0, field.find('\0'));
    EXPECT_EQ(field.find_first_not_of('\0', name.size()), std::string::npos) << name << " is NUL-padded";
    const uint32_t pos = le32_at(pak, rec + 56), len = le32_at(pak, rec + 60);
    EXPECT_GE(pos, 12u) << name;
    EXPECT_LE(size_t(pos) + len, size_t(dir)) << name;
    // The size test comes first because name.size() - 4 would wrap around for a shorter name and
    // make substr throw.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".bin") {
      EXPECT_EQ(len, 4000u) << name;
    }
    longest = std::max(longest, int(name.size()));
    nested += std::count(name.begin(), name.end(), '/') >= 2;
  }
  // 55 characters plus the terminator fill the 56-byte name field, so the pack exercises the
  // longest name that fits.
  EXPECT_EQ(longest, 55);
  EXPECT_GT(nested, 0);
}

}  // namespace
