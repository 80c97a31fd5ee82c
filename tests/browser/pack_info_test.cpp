// The pack information page: its rows exactly as printed, the kilobyte figures of the
// floating division, where the directory lies, and the class counts.
#include <gtest/gtest.h>

#include <cstring>

#include "browser/pack_info.h"
#include "platform/key_codes.h"
#include "tests/browser/screen_fixture.h"

namespace {

using PackInfo = ScreenTest;

TEST_F(PackInfo, CountEntriesOfTypeLooksOnlyAtUsedEntries) {
  const EntryType used[] = {ET_WAV, ET_LMP, ET_LMP, ET_UNKNOWN, ET_DAT, ET_MDL};
  pack_state.count = 6;
  for (uint16_t i = 0; i < MAX_ENTRIES; ++i) pack_state.types[i] = i < 6 ? used[i] : ET_WAV;
  const std::pair<EntryType, uint16_t> cases[] = {{ET_WAV, 1}, {ET_LMP, 2}, {ET_UNKNOWN, 1}, {ET_DAT, 1},
                                                  {ET_MDL, 1}, {ET_BSP, 0}, {ET_SPR, 0},     {ET_RC, 0}};
  for (const auto& [type, n] : cases) EXPECT_EQ(count_entries_of_type(type), n) << "type " << type;
  pack_state.count = MAX_ENTRIES;
  EXPECT_EQ(count_entries_of_type(ET_WAV), MAX_ENTRIES - 5);
  pack_state.count = 0;
  EXPECT_EQ(count_entries_of_type(ET_WAV), 0);
}

std::string framed(const std::string& text) { return row_of({{1, "│" + text}}); }
// "%39s": the label right-aligned so that it ends in column 41.
std::string labelled(const std::string& label, const std::string& value) {
  return framed(" " + std::string(39 - label.size(), ' ') + label + " " + value);
}

// Shows the page for the pack in `path`; a key is typed ahead to close it.
void show_page(Machine& m, const std::string& path, Key key = Key{0x39, ' '}) {
  ASSERT_EQ(load_pack(path).status, -1);
  std::strcpy(pack_path, path.c_str());
  textattr(0x1F);  // as the browser leaves it
  ASSERT_TRUE(m.type_key(key));
  show_pack_info();
}

TEST_F(PackInfo, PageOfAPackWithEveryCountedClass) {
  // 11 entries with 2,284 bytes of data: 12 + 2,284 + 704 = 3,000 bytes of true size,
  // and 1,000 trailing bytes that no entry uses.
  std::vector<FixtureEntry> entries = {
      {"sound/a.wav", std::string(300, 'a')}, {"sound/b.WAV", std::string(300, 'b')},
      {"gfx/c.lmp", std::string(400, 'c')},   {"maps/e1m1.bsp", std::string(500, 'd')},
      {"demo1.dem", std::string(100, 'e')},   {"demo2.dem", std::string(100, 'f')},
      {"demo3.dem", std::string(100, 'g')},   {"readme.txt", std::string(84, 'h')},
      {"progs.dat", std::string(100, 'i')},   {"s.spr", std::string(100, 'j')},
      {"maps.old/x.bsp", std::string(200, 'k')},
  };
  write_file("pack.pak", pack_bytes(entries) + std::string(1000, 'z'));
  show_page(m, "pack.pak");

  const std::string expected[25] = {
      "┌" + repeat("─", 78) + "┐",
      framed(""),
      labelled("PackName:", "pack.pak"),
      labelled("PackSize:", "4000 [ 4k ]"),   // 3.9k rounds up; 4000 / 1024 in integers is 3
      labelled("True Size:", "3000 [ 3k ]"),  // 2.93k
      labelled("Rebuild would Free:", "1k"),  // 0.98k
      framed(""),
      labelled("Number of Entries:", "11"),
      labelled("Directory Position:", "End of File (2296)"),
      framed(""),
      labelled("Number of Sounds:", "2"),
      labelled("Number of Graphics:", "1"),
      labelled("Number of Demos:", "3"),
      framed(""),
      labelled("Number of Maps:", "1"),
      labelled("Number of 3D Models:", "0"),  // the sprite is no model
      labelled("Number of Unknowns:", "2"),   // readme.txt, and maps.old/x.bsp by its first dot
      framed(""),
      framed(" Press a key..."),
  };
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(screen_row(m, row), expected[row - 1].empty() ? std::string(80, ' ') : expected[row - 1])
        << "row " << row;
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(attribute_row(m, row), std::string(80, char(0x1F))) << row;
  EXPECT_TRUE(m.keyboard().empty());
}

// The directory straight after the header, and a file shorter than its entries claim:
// "Not at End" and a negative figure of what a rebuild would free.
TEST_F(PackInfo, DirectoryAfterTheHeaderAndAShortenedFile) {
  // Only 400 bytes of b.mdl are in the file.
  const std::string bytes =
      PackLayout{.entries = {{"a.wav", std::string(100, 'a')}, {"b.mdl", std::string(400, 'b'), {}, 5000}},
                 .directory_first = true}
          .bytes();
  write_file("short.pak", bytes);  // 640 bytes; true size 12 + 128 + 5,100 = 5,240
  // An extended key closes the page; none of it is left for the browser.
  show_page(m, "short.pak", Key{0x3B, 0});
  EXPECT_EQ(screen_row(m, 4), labelled("PackSize:", "640 [ 1k ]"));
  EXPECT_EQ(screen_row(m, 5), labelled("True Size:", "5240 [ 5k ]"));
  EXPECT_EQ(screen_row(m, 6), labelled("Rebuild would Free:", "-4k"));  // -4,600 bytes, -4.49k
  EXPECT_EQ(screen_row(m, 9), labelled("Directory Position:", "Not at End (12)"));
  EXPECT_EQ(screen_row(m, 16), labelled("Number of 3D Models:", "1"));
  EXPECT_EQ(m.console.pending_scan, -1);
  EXPECT_TRUE(m.keyboard().empty());
}

// A long path is printed whole and wraps; the rows after it move down.
TEST_F(PackInfo, LongPathWrapsOntoTheNextRow) {
  const std::string path = std::string(60, 'd') + "/" + std::string(40, 'p') + ".pak";  // 105 characters
  std::filesystem::create_directories(std::string(60, 'd'));
  write_file(path, pack_bytes({{"a.wav", "x"}}));
  show_page(m, path);
  EXPECT_EQ(screen_row(m, 3), framed(" " + std::string(30, ' ') + "PackName: " + path.substr(0, 38)));
  EXPECT_EQ(screen_row(m, 4), row_of({{1, path.substr(38)}}));
  EXPECT_EQ(screen_row(m, 5), labelled("PackSize:", "77 [ 0k ]"));
  EXPECT_EQ(screen_row(m, 20), framed(" Press a key..."));
}

}  // namespace
