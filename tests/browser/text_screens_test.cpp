// The text screens (background with the font, dialog box, help, end screen) and the
// two prompts: what each leaves on the screen, in the VGA and in the console window.
#include <gtest/gtest.h>

#include <cstring>

#include "browser/show_end_screen.h"
#include "dialog/text_screens.h"
#include "platform/key_codes.h"
#include "support/primitives.h"
#include "tests/browser/screen_fixture.h"

namespace {

using TextScreens = ScreenTest;

std::string video_memory(Machine& m) { return std::string(reinterpret_cast<char*>(m.text_memory()), 4000); }

TEST_F(TextScreens, BackgroundLoadsFontAndScreenAndLeavesFullWindowWhiteOnBlue) {
  write_test_support_files();
  window(2, 17, 79, 24);  // as a dialog leaves it
  textattr(0x07);
  show_background();
  EXPECT_EQ(video_memory(m), screen_image('B', 0x17));
  EXPECT_TRUE(m.vga().user_font);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.vga().font.data()), 4096), test_font());
  EXPECT_EQ(m.console.left, 1);
  EXPECT_EQ(m.console.top, 1);
  EXPECT_EQ(m.console.right, 80);
  EXPECT_EQ(m.console.bottom, 25);
  EXPECT_EQ(m.console.attribute, 0x1F);

  // A mode set (a viewer's return to text mode) brings the ROM font back; the next
  // background brings ZEB's own again.
  set_text_mode();
  ASSERT_FALSE(m.vga().user_font);
  show_background();
  EXPECT_TRUE(m.vga().user_font);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.vga().font.data()), 4096), test_font());
}

// Without the files nothing is loaded: the ROM font stays readable and the screen
// keeps what it held.
TEST_F(TextScreens, BackgroundWithoutItsFilesKeepsFontAndScreen) {
  set_text_mode();
  cputs("still here");
  const std::string before = video_memory(m);
  show_background();
  EXPECT_FALSE(m.vga().user_font);
  EXPECT_EQ(0, std::memcmp(m.vga().font.data(), ROM_FONT_8X16, 4096));
  EXPECT_EQ(video_memory(m), before);
  EXPECT_EQ(m.console.attribute, 0x1F);
}

TEST_F(TextScreens, DialogTextStaysInsideColumns2To79OfRows17To24) {
  write_test_support_files();
  show_background();
  open_dialog();
  const std::string dialog = screen_image('D', 0x27);
  EXPECT_EQ(video_memory(m), dialog);
  EXPECT_EQ(m.console.attribute, 0x1F);
  cputs("X");
  EXPECT_EQ(screen_row(m, 17).substr(0, 2), "qX");  // row 17 of the image starts with q
  // Long lines wrap at column 79 and the box scrolls; nothing outside it changes.
  for (int line = 0; line < 30; ++line) cprintf("%s\r\n", std::string(100, char('0' + line % 10)).c_str());
  const std::string after = video_memory(m);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const size_t at = size_t((row - 1) * 80 + col - 1) * 2;
      const bool inside = row >= 17 && row <= 24 && col >= 2 && col <= 79;
      if (!inside) {
        EXPECT_EQ(after.substr(at, 2), dialog.substr(at, 2)) << "row " << row << " column " << col;
      } else {
        EXPECT_EQ(uint8_t(after[at + 1]), 0x1F) << "row " << row << " column " << col;
      }
    }
}

struct HelpCase {
  const char* script;
  int closed_at_ms;  // when show_help returns
  int next_key;      // what the next getch gives, -1 for nothing waiting
};

// Keys in the first 400 ms are dropped; the first key after that closes the screen,
// both bytes of it when it is an extended key.
TEST_F(TextScreens, HelpDropsEarlyKeysAndClosesOnTheNext) {
  const HelpCase cases[] = {
      {"wait=100 x wait=500 y", 600, -1},
      {"wait=100 x wait=100 z wait=500 y", 700, -1},
      {"wait=500 x wait=10 y", 500, 'y'},
      {"wait=500 F1 wait=10 y", 500, 'y'},
      {"wait=399 x y", 400, -1},  // y is typed as the drain loop finds it empty: it closes the help
  };
  for (const HelpCase& c : cases) {
    SCOPED_TRACE(c.script);
    Machine machine;
    MachineScope s(machine);
    write_test_support_files();
    HeadlessFrontEnd front(key_script(c.script), dir.path());
    machine.set_front_end(&front);
    front.start(machine);
    const Ticks start = machine.now();
    show_help();
    EXPECT_EQ((machine.now() - start) / TICKS_PER_MS, Ticks(c.closed_at_ms));
    EXPECT_EQ(video_memory(machine), screen_image('H', 0x37));
    // Nothing of the closing key is left, not even the scan code of F1.
    EXPECT_EQ(machine.console.pending_scan, -1);
    if (c.next_key >= 0) {
      EXPECT_EQ(getch(), c.next_key);
    } else {
      EXPECT_TRUE(machine.keyboard().empty());
    }
    machine.set_front_end(nullptr);
  }
}

Key key_named(const char* name) {
  Key k;
  if (std::strlen(name) == 1) {
    EXPECT_TRUE(key_for_character(uint8_t(name[0]), k)) << name;
  } else {
    EXPECT_TRUE(key_for_name(name, k)) << name;
  }
  return k;
}

struct YesNoCase {
  std::vector<Key> keys;  // typed ahead; a final 'q' shows what is left
  uint8_t answer;
};

TEST_F(TextScreens, WaitYesNoTakesOnlyYOrNInEitherCase) {
  const Key alt_2{0x79, 0x00}, alt_f7{0x6E, 0x00};  // scan codes that read as y and n
  const YesNoCase cases[] = {
      {{key_named("y")}, 'Y'},
      {{key_named("Y")}, 'Y'},
      {{key_named("n")}, 'N'},
      {{key_named("N")}, 'N'},
      {{key_named("F1"), key_named("Esc"), key_named("y")}, 'Y'},
      {{key_named("Enter"), key_named("a"), key_named("1"), key_named("Space"), key_named("n")}, 'N'},
      {{alt_2, key_named("n")}, 'N'},
      {{alt_f7, key_named("y")}, 'Y'},
      {{key_named("Up"), key_named("Y")}, 'Y'},
  };
  for (const YesNoCase& c : cases) {
    Machine machine;
    MachineScope s(machine);
    for (Key k : c.keys) ASSERT_TRUE(machine.type_key(k));
    ASSERT_TRUE(machine.type_key(key_named("q")));
    EXPECT_EQ(wait_yes_no(), c.answer) << "case with " << c.keys.size() << " keys";
    EXPECT_EQ(getch(), 'q');  // nothing after the answer was taken
  }
}

// Types a string one key at a time as the program waits, and notes whether the
// cursor was visible while it waited.
struct WordTyper : FrontEnd {
  std::string rest;
  bool cursor_seen = false, cursor_hidden_seen = false;
  void input_wanted(Machine& mm) override {
    (mm.vga().cursor_visible() ? cursor_seen : cursor_hidden_seen) = true;
    if (rest.empty()) return;
    Key k;
    key_for_character(uint8_t(rest[0]), k);
    mm.type_key(k);
    rest.erase(0, 1);
  }
  bool input_exhausted() const override { return rest.empty(); }
};

TEST_F(TextScreens, ReadWordStoresAtMost255CharactersWithTheCursorShown) {
  struct {
    char word[256];
    char guard[64];
  } buffer;
  std::memset(&buffer, 0x55, sizeof buffer);
  WordTyper typer;
  typer.rest = "  " + std::string(300, 'q') + "\r  my tink.wav  \r";
  m.set_front_end(&typer);
  hide_cursor();
  read_word(buffer.word);
  EXPECT_EQ(std::strlen(buffer.word), 255u);
  EXPECT_EQ(std::string(buffer.word), std::string(255, 'q'));
  EXPECT_EQ(std::string(buffer.guard, sizeof buffer.guard), std::string(sizeof buffer.guard, char(0x55)));
  EXPECT_TRUE(typer.cursor_seen);
  EXPECT_FALSE(typer.cursor_hidden_seen);
  EXPECT_FALSE(m.vga().cursor_visible());
  // The next word starts after the Enter that ended the long one; it reads to Enter,
  // keeping its inner blank and dropping those around it.
  read_word(buffer.word);
  EXPECT_STREQ(buffer.word, "my tink.wav");
}

TEST_F(TextScreens, ReadWordEchoesIntoTheDialogBox) {
  write_test_support_files();
  WordTyper typer;
  typer.rest = "maps/e1m1.bsp\r";
  m.set_front_end(&typer);
  open_dialog();
  cputs("Name: ");
  char word[256];
  read_word(word);
  EXPECT_STREQ(word, "maps/e1m1.bsp");
  EXPECT_EQ(screen_row(m, 17).substr(0, 20), "qName: maps/e1m1.bsp");
}

// Types keys one at a time as the program waits, noting where the cursor stood.
struct KeyTyper : FrontEnd {
  std::vector<Key> rest;
  std::vector<std::pair<int, int>> cursor_at_waits;  // (row, column), 1-based
  void input_wanted(Machine& mm) override {
    cursor_at_waits.push_back({mm.vga().cursor_row + 1, mm.vga().cursor_col + 1});
    if (rest.empty()) return;
    mm.type_key(rest.front());
    rest.erase(rest.begin());
  }
  bool input_exhausted() const override { return rest.empty(); }
  void type(const std::string& text) {
    for (char c : text) {
      Key k;
      key_for_character(uint8_t(c), k);
      rest.push_back(k);
    }
  }
};

TEST_F(TextScreens, ReadWordEditsOnlyWhatWasTypedAndShowsWhatItStores) {
  write_test_support_files();
  open_dialog();
  cputs("\r\n:");  // the prompt ends at column 3 of row 18
  const std::string row18_before = screen_row(m, 18);
  KeyTyper typer;
  // Empty Enters and leading blanks: the cursor stays behind the prompt.
  typer.type("\r\r \t\b\b");
  typer.rest.push_back(Key{0x01, 0x1B});
  m.set_front_end(&typer);
  char word[256];
  EXPECT_EQ(read_word(word), 0);  // Esc
  EXPECT_STREQ(word, "");
  for (const auto& at : typer.cursor_at_waits) EXPECT_EQ(at, std::make_pair(18, 3));
  EXPECT_EQ(screen_row(m, 18), row18_before);

  // A word over two rows of the window (it wraps at column 79), erased back across the
  // edge: the echo goes with every character, and no further than the prompt.
  typer.cursor_at_waits.clear();
  typer.type(std::string(100, 'w') + std::string(30, '\b') + "e" + std::string(80, '\b') + "xy\r");
  EXPECT_EQ(read_word(word), 1);
  EXPECT_EQ(std::string(word), "xy");
  EXPECT_EQ(screen_row(m, 18).substr(0, 4), row18_before.substr(0, 2) + "xy");
  EXPECT_EQ(screen_row(m, 18).substr(4, 75), std::string(75, ' '));
  EXPECT_EQ(screen_row(m, 19).substr(1, 23), std::string(23, ' '));  // the wrapped part, erased
  EXPECT_EQ(screen_row(m, 19).substr(24, 55), std::string(55, 'D'));
  // After the 100th character the cursor had wrapped to row 19, column 25.
  EXPECT_EQ(typer.cursor_at_waits[100], std::make_pair(19, 25));

  // Past the maximum nothing is taken or echoed; a Backspace then erases the 255th.
  open_dialog();
  typer.cursor_at_waits.clear();
  typer.type(std::string(255, 'a') + "bbbb\bZ\r");
  EXPECT_EQ(read_word(word), 1);
  EXPECT_EQ(std::string(word), std::string(254, 'a') + "Z");
  std::string echoed;
  for (int r = 17; r <= 21; ++r) echoed += screen_row(m, r).substr(1, 78);
  EXPECT_EQ(echoed.substr(0, 255), std::string(254, 'a') + "Z");
  EXPECT_EQ(echoed.substr(255), std::string(echoed.size() - 255, 'D'));
}

TEST_F(TextScreens, EndScreenClosesThePackAndLeavesTheCursorAtRow25Column1) {
  write_test_support_files();
  write_file("p.pak", pack_bytes({{"a.wav", "xyz"}}));
  ASSERT_EQ(load_pack("p.pak").status, -1);
  const int16_t handle = pack_state.handle;
  ASSERT_GE(handle, 0);
  show_background();
  open_dialog();  // a window other than the full screen in force
  show_end_screen();
  EXPECT_EQ(dos_close(handle), -1);  // already closed
  EXPECT_EQ(m.vga().mode, 0x03);
  EXPECT_FALSE(m.vga().user_font);
  EXPECT_EQ(video_memory(m), screen_image('E', 0x47));
  EXPECT_EQ(m.vga().cursor_row, 24);
  EXPECT_EQ(m.vga().cursor_col, 0);
  EXPECT_TRUE(m.vga().cursor_visible());
}

}  // namespace
