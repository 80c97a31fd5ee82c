// The browser's list: the rows as printed (numbers, names, lengths, type labels), the
// selection bar, and the key loop's start, its keys that do nothing and its Escape.
#include <gtest/gtest.h>

#include <cstring>

#include "browser/browse.h"
#include "dialog/text_screens.h"
#include "platform/key_codes.h"
#include "support/primitives.h"
#include "tests/browser/screen_fixture.h"

namespace {

using BrowserList = ScreenTest;

void set_entry(uint16_t index, const std::string& name, int32_t file_pos, int32_t file_len, EntryType type) {
  PackEntry& e = pack_state.entries[index];
  std::memset(e.name, 0, sizeof e.name);
  std::memcpy(e.name, name.data(), std::min(name.size(), sizeof e.name));
  e.file_pos = file_pos;
  e.file_len = file_len;
  pack_state.types[index] = type;
}

std::string raw_row(Machine& m, int row) {
  std::string out;
  for (int col = 0; col < 80; ++col) out += char(m.text_memory()[((row - 1) * 80 + col) * 2]);
  return out;
}

TEST_F(BrowserList, RowsShowNumberNameLengthAndTypeInTheirColumns) {
  write_test_support_files();
  const std::string name55 = std::string(50, 'n') + "LOST5";
  const std::string name56 = "full/" + std::string(51, 'f');
  pack_state.count = 5;
  set_entry(0, "sound/a.wav", 12, 0, ET_WAV);
  set_entry(1, "gfx/b.lmp", 12, 4000, ET_LMP);
  set_entry(2, name55, 12, 1234567, ET_UNKNOWN);
  // The bytes behind a full name are its data position: "AAAA".
  set_entry(3, name56, 0x41414141, 7, ET_DAT);
  set_entry(4, "maps/e1m1.bsp", 12, 2147483647, ET_BSP);
  show_background();
  draw_list(0, 4);

  EXPECT_EQ(screen_row(m, 6), row_of({{1, "   1. sound/a.wav"}, {57, "       0"}, {67, "☺☻ Sound FX"}}));
  EXPECT_EQ(screen_row(m, 7), row_of({{1, "   2. gfx/b.lmp"}, {57, "    4000"}, {67, "♥♦ Graphic"}}));
  // A name longer than 50 characters runs under the length, which overwrites its end.
  EXPECT_EQ(screen_row(m, 8), row_of({{1, "   3. " + std::string(50, 'n')}, {57, " 1234567"}, {67, "Unknown"}}));
  // A name that fills its field ends there: nothing of the record behind it shows.
  EXPECT_EQ(screen_row(m, 9), row_of({{1, "   4. " + name56}, {57, "       7"}, {67, "Quake C code"}}));
  EXPECT_EQ(screen_row(m, 10), row_of({{1, "»  5. maps/e1m1.bsp"}, {57, "2147483647"}, {67, "♣♠ Static 3D"}}));
  for (int row = 11; row <= 15; ++row) EXPECT_EQ(screen_row(m, row), std::string(80, ' ')) << row;

  // The whole selected row yellow on red, the other list rows white on blue, and the
  // background around the list as the image has it.
  for (int row = 6; row <= 15; ++row)
    EXPECT_EQ(attribute_row(m, row), std::string(80, char(row == 10 ? 0x4E : 0x1F))) << row;
  const std::string image = screen_image('B', 0x17);
  for (int row : {1, 5, 16, 25})
    EXPECT_EQ(std::memcmp(m.text_memory() + (row - 1) * 160, image.data() + (row - 1) * 160, 160), 0) << row;
  EXPECT_FALSE(m.vga().cursor_visible());
  EXPECT_EQ(m.console.attribute, 0x1F);
}

TEST_F(BrowserList, NumbersAreOneBasedAndRightAligned) {
  pack_state.count = MAX_ENTRIES;
  for (uint16_t i = 0; i < MAX_ENTRIES; ++i) set_entry(i, "e", 12, 0, ET_UNKNOWN);
  show_background();
  draw_list(490, 0);
  // The marker takes the place of the leading blank.
  EXPECT_EQ(screen_row(m, 6), row_of({{1, "»491. e"}, {57, "       0"}, {67, "Unknown"}}));
  EXPECT_EQ(screen_row(m, 15), row_of({{1, " 500. e"}, {57, "       0"}, {67, "Unknown"}}));
  draw_list(0, 9);
  EXPECT_EQ(screen_row(m, 6), row_of({{1, "   1. e"}, {57, "       0"}, {67, "Unknown"}}));
  EXPECT_EQ(screen_row(m, 15), row_of({{1, "» 10. e"}, {57, "       0"}, {67, "Unknown"}}));
}

// Fewer than ten entries are shown whole from the first, whatever `top` says; a bar
// below the last entry is a highlighted row holding only the marker.
TEST_F(BrowserList, ShortPackIsShownFromItsFirstEntry) {
  pack_state.count = 3;
  for (uint16_t i = 0; i < 3; ++i) set_entry(i, std::string(1, char('a' + i)) + ".cfg", 12, 1, ET_CFG);
  show_background();
  draw_list(7, 6);
  EXPECT_EQ(screen_row(m, 6).substr(0, 11), "   1. a.cfg");
  EXPECT_EQ(screen_row(m, 8).substr(0, 11), "   3. c.cfg");
  EXPECT_EQ(screen_row(m, 9), std::string(80, ' '));
  EXPECT_EQ(screen_row(m, 12), "»" + std::string(79, ' '));
  EXPECT_EQ(attribute_row(m, 12), std::string(80, char(0x4E)));
  EXPECT_EQ(attribute_row(m, 10), std::string(80, char(0x1F)));
}

TEST_F(BrowserList, TypeLabelsWithTheirIconCharacters) {
  const std::pair<EntryType, const char*> labels[] = {
      {ET_UNKNOWN, "Unknown"},          {ET_WAV, "\x01\x02 Sound FX"}, {ET_BSP, "\x05\x06 Static 3D"},
      {ET_MDL, "\x05\x06 Dynamic 3D"},  {ET_SPR, "\x03\x04 Sprite"},   {ET_DAT, "Quake C code"},
      {ET_WAD, "WAD2 file"},            {ET_CFG, "Config"},            {ET_BIN, "\x03\x04 Text Image"},
      {ET_DEM, "Demo"},                 {ET_LMP, "\x03\x04 Graphic"},  {ET_RC, "Config"},
  };
  textattr(0x1F);
  for (const auto& [type, label] : labels) {
    clrscr();
    gotoxy(67, 3);
    print_type_label(type);
    std::string expected(66, ' ');
    expected += label;
    expected.resize(80, ' ');
    EXPECT_EQ(raw_row(m, 3), expected) << "type " << type;
  }
}

TEST_F(BrowserList, HighlightRowChangesOnlyThatRowsAttributes) {
  uint8_t* text = m.text_memory();
  for (int i = 0; i < 4096; ++i) text[i] = uint8_t(i * 13 + 5);
  const std::string before(reinterpret_cast<char*>(text), 4096);
  for (uint16_t row : {0, 7, 24}) {
    highlight_row(row);
    for (int i = 0; i < 4096; ++i) {
      const bool attribute_of_row = i < 4000 && i / 160 == row && i % 2 == 1;
      if (attribute_of_row)
        EXPECT_EQ(text[i], 0x4E) << "row " << row << " byte " << i;
      else
        EXPECT_EQ(text[i], uint8_t(before[size_t(i)])) << "row " << row << " byte " << i;
    }
    std::memcpy(text, before.data(), before.size());
  }
  highlight_row(25);  // below the screen: nothing
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 4096), before);
}

class Browser : public ScreenTest {
 protected:
  void load_entries(int n) {
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < n; ++i) entries.push_back({"e" + std::to_string(i + 1) + ".wav", std::string(size_t(i), 'x')});
    write_file("p.pak", pack_bytes(entries));
    ASSERT_EQ(load_pack("p.pak").status, -1);
  }
  static Key k(uint8_t scan, uint8_t character = 0) { return Key{scan, character}; }
  static Key named(const char* name) {
    Key key;
    EXPECT_TRUE(key_for_name(name, key) || key_for_character(uint8_t(name[0]), key)) << name;
    return key;
  }
  // browse with the feeder's steps; -1 when it returned, else the exit status.
  int run_browse() {
    m.set_front_end(&feeder);
    return exit_status_of([] { browse(); });
  }
  KeyFeeder feeder;
};

TEST_F(Browser, StartsInTextModeWithTheBarOnTheFifthRow) {
  write_test_support_files();
  load_entries(25);
  set_mode_13h();
  feeder.add_snapshot("start");
  feeder.add_keys({named("Esc")});
  ASSERT_EQ(run_browse(), -1);
  EXPECT_EQ(m.vga().mode, 0x03);
  EXPECT_TRUE(m.vga().user_font);
  EXPECT_FALSE(m.vga().cursor_visible());
  const ListView v = list_view(feeder.snapshots["start"]);
  EXPECT_EQ(v.first_number, 1);
  EXPECT_EQ(v.highlighted_rows, std::vector<int>{10});
  EXPECT_EQ(feeder.snapshots["start"].substr(0, 2), std::string("a\x17", 2));  // the background
}

// Keys without an operation change nothing: the view stays where the movement left it.
TEST_F(Browser, KeysWithoutAnOperationLeaveTheView) {
  write_test_support_files();
  load_entries(25);
  feeder.add_keys({named("Down"), named("Down"), named("Right")});
  feeder.add_snapshot("before");
  // Keys with a printable character start a search instead (FindEntry's sessions).
  feeder.add_keys({named("F9"), named("F11"), named("F12"), named("Enter"), named("Backspace"), k(0x45), k(0x46),
                   k(0x4C), named("Ins"), named("Del"), named("Tab")});
  feeder.add_snapshot("after");
  feeder.add_keys({named("Esc")});
  ASSERT_EQ(run_browse(), -1);
  EXPECT_EQ(feeder.snapshots["after"], feeder.snapshots["before"]);
  const ListView v = list_view(feeder.snapshots["after"]);
  EXPECT_EQ(v.first_number, 3);
  EXPECT_EQ(v.highlighted_rows, std::vector<int>{11});
}

// Escape ends the loop at once, and nothing typed after it is read by the browser.
TEST_F(Browser, EscapeReturnsAtOnce) {
  write_test_support_files();
  load_entries(3);
  ASSERT_TRUE(m.type_key(named("Right")));
  ASSERT_TRUE(m.type_key(named("Esc")));
  ASSERT_TRUE(m.type_key(named("x")));
  ASSERT_EQ(run_browse(), -1);
  EXPECT_EQ(getch(), 'x');
}

}  // namespace
