// ZEB in a real terminal: tmux runs it on the demo pack; keys go in with send-keys and
// the screen comes back with capture-pane.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "tests/platform/test_support.h"
#include "tests/platform/tmux.h"

namespace {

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
