// The real zeb binary in the browser, headless with a key script: the list of short and
// long packs after each movement key, the information page, the help screen's first
// 400 ms, and the end screen after Escape.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/cp437.h"
#include "tests/browser/pack_fixture.h"
#include "tests/platform/run_binary.h"

namespace {

namespace fs = std::filesystem;

class BrowserSession : public testing::Test {
 protected:
  // Runs zeb on pack.pak. Every script starts with a blank, which the start-up logo
  // takes (the browser ignores it).
  RunResult run(const std::string& pack, const std::string& keys) {
    write_file("pack.pak", pack);
    write_file("keys.txt", "Space " + keys);
    return run_binary(ZEB_BINARY, {"--display=headless", "--keys=keys.txt", "--dump-dir=dumps", "pack.pak"});
  }
  std::vector<std::string> lines(const std::string& file) {
    std::vector<std::string> out;
    const std::string all = read_file(file);
    size_t start = 0;
    while (start < all.size()) {
      const size_t end = all.find('\n', start);
      out.push_back(all.substr(start, end - start));
      start = end == std::string::npos ? all.size() : end + 1;
    }
    return out;
  }
  // Row (from 1) of a dump's text and of its attributes.
  std::string text(const std::string& dump, int row) {
    const auto l = lines("dumps/" + dump + ".txt");
    EXPECT_EQ(l.size(), 25u) << dump;
    return row <= int(l.size()) ? l[size_t(row - 1)] : "";
  }
  std::string attributes(const std::string& dump, int row) {
    const auto l = lines("dumps/" + dump + ".attr");
    EXPECT_EQ(l.size(), 25u) << dump;
    return row <= int(l.size()) ? l[size_t(row - 1)] : "";
  }
  // The first number on the list and the rows wholly yellow on red.
  std::pair<int, std::vector<int>> view(const std::string& dump) {
    std::vector<int> bars;
    for (int row = 1; row <= 25; ++row)
      if (attributes(dump, row) == repeat("4E", 80)) bars.push_back(row);
    const std::string first = text(dump, 6);
    int number = 0;
    std::sscanf(first.c_str() + first.find_first_not_of(" »"), "%d", &number);
    if (first.find_first_not_of(" ") == std::string::npos) number = 0;
    return {number, bars};
  }
  static std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  }
  TempDir dir;
};

// A row of 80 characters from pieces at 1-based columns (UTF-8, one character each).
std::string row_of(std::vector<std::pair<int, std::string>> pieces) {
  std::vector<std::string> cells(80, " ");
  for (auto& [column, text] : pieces) {
    size_t i = 0;
    for (int col = column; i < text.size() && col <= 80; ++col) {
      const unsigned char b = static_cast<unsigned char>(text[i]);
      const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      cells[size_t(col - 1)] = text.substr(i, len);
      i += len;
    }
  }
  std::string out;
  for (auto& c : cells) out += c;
  return out;
}

const std::string BLANK_ROW(80, ' ');

// The text and attributes a built screen image shows in a dump; empty when the build
// has no such file.
std::pair<std::vector<std::string>, std::vector<std::string>> built_screen(const std::string& name) {
  const std::string bytes = read_file(std::string(ZEB_BUILD_DIR) + "/needed/" + name);
  if (bytes.size() != 4000) return {};
  std::vector<std::string> text(25), attributes(25);
  char hex[3];
  for (int i = 0; i < 2000; ++i) {
    append_utf8(text[size_t(i / 80)], CP437_GLYPHS[uint8_t(bytes[size_t(i * 2)])]);
    std::snprintf(hex, sizeof hex, "%02X", uint8_t(bytes[size_t(i * 2 + 1)]));
    attributes[size_t(i / 80)] += hex;
  }
  return {text, attributes};
}

TEST_F(BrowserSession, ThreeEntries) {
  const std::string full_name = "full/" + std::string(51, 'f');
  const RunResult r = run(pack_bytes({{"sound/a.wav", ""},
                                      {"gfx/b.lmp", std::string(4000, 'b')},
                                      // The record behind the full name: data position "AAAA".
                                      {full_name, std::string(7, 'c'), 0x41414141}}),
                          "dump=start Up dump=up1 Up Up Up dump=up4 Up dump=up5 "
                          "Right Right Right Right Right Right Right Right dump=right8 Right Right dump=right10 "
                          "Down End PgDn dump=still Esc");
  ASSERT_EQ(r.status, 0) << r.err;

  EXPECT_EQ(text("start", 6), row_of({{1, "   1. sound/a.wav"}, {57, "       0"}, {67, "☺☻ Sound FX"}}));
  EXPECT_EQ(text("start", 7), row_of({{1, "   2. gfx/b.lmp"}, {57, "    4000"}, {67, "♥♦ Graphic"}}));
  EXPECT_EQ(text("start", 8), row_of({{1, "   3. " + full_name}, {57, "       7"}, {67, "Unknown"}}));
  // The bar starts on the fifth list row, below the last entry: the marker alone.
  EXPECT_EQ(text("start", 10), "»" + BLANK_ROW.substr(1));
  for (int row : {9, 11, 12, 13, 14, 15}) EXPECT_EQ(text("start", row), BLANK_ROW) << row;
  for (int row = 6; row <= 15; ++row)
    EXPECT_EQ(attributes("start", row), repeat(row == 10 ? "4E" : "1F", 80)) << row;

  const std::pair<const char*, int> bars[] = {{"start", 10}, {"up1", 9},     {"up4", 6},
                                              {"up5", 6},    {"right8", 14}, {"right10", 15},
                                              {"still", 15}};
  for (const auto& [dump, bar] : bars) {
    SCOPED_TRACE(dump);
    EXPECT_EQ(view(dump), std::make_pair(1, std::vector<int>{bar}));
    EXPECT_EQ(text(dump, bar).substr(0, 2), "»");
  }
}

TEST_F(BrowserSession, TenEntries) {
  std::vector<FixtureEntry> records;
  const std::string long_name = std::string(50, 'n') + "LOST5";  // 55 characters
  for (int i = 1; i <= 10; ++i)
    records.push_back({i == 3 ? long_name : "e" + std::to_string(i) + ".dem", std::string(size_t(i * 100), 'x')});
  const RunResult r = run(pack_bytes(records),
                          "dump=start Down End PgDn dump=still Up dump=up Left Left Left dump=left3 Left dump=left4 "
                          "Right Right Right Right Right Right Right Right Right dump=right9 Right dump=right10 Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  for (int i = 1; i <= 10; ++i) {
    const std::string number = i == 10 ? "  10. " : "   " + std::to_string(i) + ". ";
    const std::string lead = i == 5 ? "»" + number.substr(1) : number;
    const std::string name = i == 3 ? std::string(50, 'n') : "e" + std::to_string(i) + ".dem";
    char length[16];
    std::snprintf(length, sizeof length, "%8d", i * 100);
    EXPECT_EQ(text("start", 5 + i), row_of({{1, lead + name}, {57, length}, {67, i == 3 ? "Unknown" : "Demo"}})) << i;
  }
  // The long name's last five characters lie under the length.
  EXPECT_EQ(text("start", 8).find("LOST"), std::string::npos);

  const std::pair<const char*, int> bars[] = {{"start", 10}, {"still", 10},  {"up", 9},        {"left3", 6},
                                              {"left4", 6},  {"right9", 15}, {"right10", 15}};
  for (const auto& [dump, bar] : bars) EXPECT_EQ(view(dump), std::make_pair(1, std::vector<int>{bar})) << dump;
  EXPECT_EQ(read_file("dumps/still.txt"), read_file("dumps/start.txt"));
}

TEST_F(BrowserSession, TwentyFiveEntries) {
  std::vector<FixtureEntry> records;
  for (int i = 1; i <= 25; ++i) records.push_back({"gfx/p" + std::to_string(i) + ".lmp", "x"});
  std::string keys;
  auto press = [&](const char* key, int times, const char* dump) {
    for (int i = 0; i < times; ++i) keys += std::string(key) + " ";
    keys += std::string("dump=") + dump + " ";
  };
  // Each step from where the one before left the view.
  struct Step {
    const char* key;
    int times;
    const char* dump;
    int first_number;  // top + 1
    int bar_row;       // list row + 6
  };
  const Step steps[] = {
      {"Down", 0, "start", 1, 10},   {"Down", 1, "down1", 2, 10},  {"Down", 14, "down15", 16, 10},
      {"Down", 1, "down16", 16, 11}, {"Down", 4, "down20", 16, 15}, {"Down", 1, "down21", 16, 15},
      {"Home", 1, "home", 1, 15},    {"Left", 5, "left5", 1, 10},  {"End", 1, "end", 16, 10},
      {"PgUp", 1, "pgup1", 6, 10},   {"PgUp", 1, "pgup2", 1, 10},  {"PgDn", 1, "pgdn1", 11, 10},
      {"PgDn", 1, "pgdn2", 16, 10},  {"PgDn", 1, "pgdn3", 16, 10}, {"Up", 1, "up1", 15, 10},
      {"Home", 1, "home2", 1, 10},   {"Up", 1, "up2", 1, 9},       {"Up", 5, "up7", 1, 6},
      {"Down", 12, "down12", 13, 6}, {"PgUp", 1, "pgup3", 3, 6},   {"PgUp", 1, "pgup4", 1, 6},
      {"Right", 12, "right", 1, 15}, {"Left", 12, "left", 1, 6},
  };
  for (const Step& s : steps) press(s.key, s.times, s.dump);
  const RunResult r = run(pack_bytes(records), keys + "Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.dump);
    EXPECT_EQ(view(s.dump), std::make_pair(s.first_number, std::vector<int>{s.bar_row}));
    // Ten entries in order from the first number, the marker on the bar's row.
    for (int row = 6; row <= 15; ++row) {
      const std::string n = std::to_string(s.first_number + row - 6);
      const std::string number = std::string(3 - n.size(), ' ') + n + ". gfx/p" + n + ".lmp";
      EXPECT_EQ(text(s.dump, row), row_of({{1, (row == s.bar_row ? "»" : " ") + number},
                                           {57, "       1"},
                                           {67, "♥♦ Graphic"}}))
          << row;
    }
  }
  // Around the list, the background image stays as it is.
  const auto [image, image_attributes] = built_screen("zeb.bin");
  if (image.empty()) GTEST_SKIP() << "no built needed/zeb.bin in " << ZEB_BUILD_DIR;
  for (int row : {1, 2, 3, 4, 5, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}) {
    EXPECT_EQ(text("down21", row), image[size_t(row - 1)]) << row;
    EXPECT_EQ(attributes("down21", row), image_attributes[size_t(row - 1)]) << row;
  }
}

TEST_F(BrowserSession, InformationPage) {
  // 12 + 2,284 bytes of data + 11 x 64 of directory = 3,000, then 1,000 trailing bytes.
  const RunResult r = run(pack_bytes({{"sound/a.wav", std::string(300, 'a')},
                                      {"sound/b.WAV", std::string(300, 'b')},
                                      {"gfx/c.lmp", std::string(400, 'c')},
                                      {"gfx/d.lmp", std::string(500, 'd')},
                                      {"maps/e1m1.bsp", std::string(100, 'e')},
                                      {"demo1.dem", std::string(100, 'f')},
                                      {"readme.txt", std::string(100, 'g')},
                                      {"notes", std::string(184, 'h')},
                                      {"progs.dat", std::string(100, 'i')},
                                      {"s.spr", std::string(100, 'j')},
                                      {"m.mdl", std::string(100, 'k')}}) +
                              std::string(1000, 'z'),
                          "Down F6 dump=info x dump=back Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  auto labelled = [](const std::string& label, const std::string& value) {
    return row_of({{1, "│ " + std::string(39 - label.size(), ' ') + label + " " + value}});
  };
  const std::string border = row_of({{1, "│"}});
  const std::string expected[19] = {
      "┌" + repeat("─", 78) + "┐",
      border,
      labelled("PackName:", "pack.pak"),
      labelled("PackSize:", "4000 [ 4k ]"),
      labelled("True Size:", "3000 [ 3k ]"),
      labelled("Rebuild would Free:", "1k"),
      border,
      labelled("Number of Entries:", "11"),
      labelled("Directory Position:", "End of File (2296)"),
      border,
      labelled("Number of Sounds:", "2"),
      labelled("Number of Graphics:", "2"),
      labelled("Number of Demos:", "1"),
      border,
      labelled("Number of Maps:", "1"),
      labelled("Number of 3D Models:", "1"),
      labelled("Number of Unknowns:", "2"),
      border,
      row_of({{1, "│ Press a key..."}}),
  };
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(text("info", row), row <= 19 ? expected[row - 1] : BLANK_ROW) << row;
    EXPECT_EQ(attributes("info", row), repeat("1F", 80)) << row;
  }
  // The key is dropped and the browser's screen comes back as it was.
  EXPECT_EQ(view("back"), std::make_pair(2, std::vector<int>{10}));
}

TEST_F(BrowserSession, HelpDropsTheKeysOfItsFirst400Milliseconds) {
  // x comes 100 ms into the help screen and is dropped; the screen is still up when the
  // program next waits, and y closes it.
  RunResult r = run(pack_bytes({{"a.wav", "1"}, {"b.wav", "2"}}), "F10 wait=100 x dump=help wait=500 y dump=after Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(view("after"), std::make_pair(1, std::vector<int>{10}));
  EXPECT_EQ(text("after", 6).substr(0, 11), "   1. a.wav");
  EXPECT_EQ(text("help", 6).find("1. a.wav"), std::string::npos);
  EXPECT_NE(read_file("dumps/help.txt"), read_file("dumps/after.txt"));
  const auto [help, help_attributes] = built_screen("zebhelp.bin");
  if (!help.empty())
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(text("help", row), help[size_t(row - 1)]) << row;
      EXPECT_EQ(attributes("help", row), help_attributes[size_t(row - 1)]) << row;
    }

  // A key after the first 400 ms closes it at once.
  r = run(pack_bytes({{"a.wav", "1"}, {"b.wav", "2"}}), "F10 wait=500 x dump=after Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(text("after", 6).substr(0, 11), "   1. a.wav");
}

// A key and a dump come when the program really waits: F7 empties the keyboard and then
// asks its question; the dump shows the question and n answers it, with no wait= needed.
TEST_F(BrowserSession, KeysAndDumpsComeAtTheQuestionAfterTheDrop) {
  const std::string pack = pack_bytes({{"a.cfg", "alpha"}, {"b.cfg", "beta"}});
  const RunResult r = run(pack, "F7 dump=question n dump=after Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string question = read_file("dumps/question.txt");
  EXPECT_NE(question.find("Do you still want to rebuild it? [y/n]"), std::string::npos) << question;
  EXPECT_EQ(read_file("dumps/after.txt").find("[y/n]"), std::string::npos);
  EXPECT_EQ(read_file("pack.pak"), pack);
}

// Escape from a moved view ends on the end screen, and the run ends normally with
// keys still typed ahead behind the Escape.
TEST_F(BrowserSession, EscapeEndsOnTheEndScreen) {
  const RunResult r = run(pack_bytes({{"a.wav", "1"}}), "Right F10 wait=500 Up Esc wait=0 a wait=0 F1 wait=0 Down");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto [end, end_attributes] = built_screen("zebend.bin");
  if (end.empty()) GTEST_SKIP() << "no built needed/zebend.bin in " << ZEB_BUILD_DIR;
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(text("last", row), end[size_t(row - 1)]) << row;
    EXPECT_EQ(attributes("last", row), end_attributes[size_t(row - 1)]) << row;
  }
}

}  // namespace
