// ZEB in a real terminal: tmux runs it on the demo pack; keys go in with send-keys and
// the screen comes back with capture-pane.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/fixtures/pack_bytes.h"
#include "tests/platform/test_support.h"
#include "tests/platform/tmux.h"

namespace {

// Starts ZEB on a copy of the demo pack and waits for the list behind the logo.
bool start_on_demo(Tmux& t, TempDir& dir, int cols = 100, int rows = 32, std::string* logo_screen = nullptr) {
  std::filesystem::copy_file(std::string(ZEB_BUILD_DIR) + "/demo.pak", dir.file("demo.pak"));
  t.start(dir.path(), cols, rows);
  t.keys(std::string("'") + ZEB_BINARY + " --display=terminal demo.pak; echo status=$?' Enter");
  // The logo drops keys typed before it shows; a key once it is up goes on to the list.
  std::string s;
  for (int tries = 0; tries < 10 && s.find("progs.dat") == std::string::npos; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (logo_screen && tries == 0) *logo_screen = t.screen();
    t.keys("Space");
    s = t.wait_for("progs.dat", 700);
  }
  return s.find("progs.dat") != std::string::npos;
}

// The cells of a captured screen outside the 80x25 text screen in the middle of a
// terminal of `cols` x `rows` that are not blank.
std::string cells_outside_text_screen(const std::string& screen, int cols, int rows) {
  const int top = (rows - 25) / 2, left = (cols - 80) / 2;
  std::string found;
  int row = 0;
  size_t start = 0;
  while (start < screen.size() && row < rows) {
    size_t end = screen.find('\n', start);
    if (end == std::string::npos) end = screen.size();
    int col = 0;
    for (size_t i = start; i < end; ++col) {
      const unsigned char c = static_cast<unsigned char>(screen[i]);
      const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      const bool inside = row >= top && row < top + 25 && col >= left && col < left + 80;
      if (!inside && c != ' ')
        found += "(" + std::to_string(row + 1) + "," + std::to_string(col + 1) + ")" + screen.substr(i, n) + " ";
      i += n;
    }
    start = end + 1;
    ++row;
  }
  return found;
}

TEST(ZebInTerminal, APasteArrivesWholeAtTheImportPrompts) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  if (!std::filesystem::exists(std::string(ZEB_BUILD_DIR) + "/demo.pak")) GTEST_SKIP() << "no demo pack in the build";
  TempDir dir;
  // A path of 200 characters, far more than the BIOS buffer's 15 keys.
  const std::string path = "in/" + std::string(193, 'p') + ".bin";
  ASSERT_EQ(path.size(), 200u);
  std::filesystem::create_directories(dir.file("in"));
  write_file(dir.file(path), "the pasted file");
  const std::string name = "pasted/" + std::string(40, 'n') + ".dat";
  Tmux t;
  ASSERT_TRUE(start_on_demo(t, dir)) << t.screen();
  t.keys("F4");
  ASSERT_NE(t.wait_for("enter path and filename").find("enter path and filename"), std::string::npos) << t.screen();
  t.paste(path);
  t.keys("Enter");
  std::string s = t.wait_for("Enter name for file in pack");
  ASSERT_NE(s.find("Enter name for file in pack"), std::string::npos) << s;
  t.paste(name);
  t.keys("Enter");
  s = t.wait_for("progs.dat");
  t.keys("Escape");
  s = t.wait_for("status=0");
  ASSERT_NE(s.find("status=0"), std::string::npos) << s;
  const std::string pack = read_file(dir.file("demo.pak"));
  const int32_t dir_offset = int32_at(pack, 4);
  const int32_t dir_length = int32_at(pack, 8);
  ASSERT_GE(dir_length, 64);
  const std::string last = pack.substr(size_t(dir_offset + dir_length - 64), 64);
  EXPECT_EQ(last.substr(0, last.find('\0')), name);
}

TEST(ZebInTerminal, PicturesLeaveNothingAroundTheTextScreen) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  if (!std::filesystem::exists(std::string(ZEB_BUILD_DIR) + "/demo.pak")) GTEST_SKIP() << "no demo pack in the build";
  TempDir dir;
  Tmux t;
  std::string logo;
  ASSERT_TRUE(start_on_demo(t, dir, 132, 43, &logo)) << t.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(cells_outside_text_screen(t.screen(), 132, 43), "") << t.screen();
  for (int i = 0; i < 9; ++i) t.keys("Down");  // from 5. to 14. gfx/plasma.lmp, a 320x200 picture
  ASSERT_NE(t.wait_for("» 14.").find("plasma"), std::string::npos) << t.screen();
  t.keys("F5");
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  const std::string picture = t.screen();
  t.keys("Space");
  std::string s = t.wait_for("» 14.");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  s = t.screen();
  ASSERT_NE(s.find("plasma"), std::string::npos) << s;
  EXPECT_EQ(cells_outside_text_screen(s, 132, 43), "") << "picture:\n" << picture << "\nafter:\n" << s;
  t.keys("Escape");
  EXPECT_NE(t.wait_for("status=0").find("status=0"), std::string::npos);
}

// The rows of a captured screen.
std::vector<std::string> screen_rows(const std::string& screen) {
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < screen.size()) {
    size_t end = screen.find('\n', start);
    if (end == std::string::npos) end = screen.size();
    rows.push_back(screen.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

TEST(ZebInTerminal, EndScreenStaysWholeWithThePromptBelowItIn80x25) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  if (!std::filesystem::exists(std::string(ZEB_BUILD_DIR) + "/demo.pak")) GTEST_SKIP() << "no demo pack in the build";
  TempDir dir;
  Tmux t;
  ASSERT_TRUE(start_on_demo(t, dir, 80, 25)) << t.screen();
  t.keys("Escape");
  std::string s = t.wait_for("status=0");
  ASSERT_NE(s.find("status=0"), std::string::npos) << s;
  t.keys("'echo after' Enter");
  s = t.wait_for("after\n");
  const std::vector<std::string> rows = screen_rows(s);
  size_t top = rows.size(), bottom = rows.size();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].rfind("╔", 0) == 0 && top == rows.size()) top = i;
    if (rows[i].rfind("╚", 0) == 0) bottom = i;
  }
  ASSERT_LT(top, rows.size()) << "the end screen's top border is gone:\n" << s;
  ASSERT_LT(bottom, rows.size()) << s;
  EXPECT_NE(rows[top].find("ZEB"), std::string::npos) << s;
  for (size_t i = top + 1; i < bottom; ++i) EXPECT_EQ(rows[i].rfind("║", 0), 0u) << i << ":\n" << s;
  EXPECT_NE(s.find("Thanks for using ZEB"), std::string::npos) << s;
  // The prompt right below the screen, and no blank rows pushed out after it.
  ASSERT_LT(bottom + 1, rows.size()) << s;
  EXPECT_EQ(rows[bottom + 1], "status=0") << s;
  EXPECT_EQ(rows[bottom + 2], "$ echo after") << s;
}

TEST(ZebInTerminal, ListScrollHelpAndEnd) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  const std::string demo = std::string(ZEB_BUILD_DIR) + "/demo.pak";
  if (!std::filesystem::exists(demo)) GTEST_SKIP() << "no demo pack in the build";
  TempDir dir;
  std::filesystem::copy_file(demo, dir.file("demo.pak"));
  Tmux t;
  t.start(dir.path());
  t.keys(std::string("'") + ZEB_BINARY + " --display=terminal demo.pak; echo status=$?' Enter");
  // The logo drops keys typed before it shows; a key once it is up goes on to the list.
  std::string s;
  for (int tries = 0; tries < 10 && s.find("progs.dat") == std::string::npos; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    t.keys("Space");
    s = t.wait_for("progs.dat", 700);
  }
  ASSERT_NE(s.find("   1. quake.rc"), std::string::npos) << s;
  EXPECT_NE(s.find("»  5. progs.dat"), std::string::npos) << s;
  for (int i = 0; i < 7; ++i) t.keys("Down");
  s = t.wait_for("» 12.");
  EXPECT_NE(s.find("   8. docs/empty.txt"), std::string::npos) << s;  // scrolled by seven
  EXPECT_EQ(s.find("   1. quake.rc"), std::string::npos) << s;
  t.keys("F10");
  s = t.wait_for("Help ]");
  EXPECT_NE(s.find("Extract all"), std::string::npos) << s;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the help screen ignores keys at first
  t.keys("x");
  s = t.wait_for("» 12.");
  EXPECT_NE(s.find("» 12."), std::string::npos) << s;
  t.keys("Escape");
  s = t.wait_for("status=0");
  ASSERT_NE(s.find("status=0"), std::string::npos) << s;
  EXPECT_NE(s.find("Thanks for using ZEB"), std::string::npos) << s;  // the end screen stays
  t.keys("'echo ok-$((6*7))' Enter");
  s = t.wait_for("ok-42");
  EXPECT_NE(s.find("echo ok-$((6*7))"), std::string::npos) << s;  // echo is back on
}

}  // namespace
