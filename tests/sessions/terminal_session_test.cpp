// ZEB in a real terminal: tmux runs it on the demo pack; keys go in with send-keys and
// the screen comes back with capture-pane.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "tests/platform/test_support.h"

namespace {

std::string shell(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

struct Tmux {
  std::string socket = "zeb-session-" + std::to_string(::getpid());
  ~Tmux() { shell(tmux() + " kill-server"); }
  std::string tmux() const { return "tmux -L " + socket + " -f /dev/null"; }
  void keys(const std::string& k) { shell(tmux() + " send-keys -t t " + k); }
  std::string wait_for(const std::string& text, int timeout_ms = 5000) {
    std::string s;
    for (int waited = 0; waited < timeout_ms; waited += 50) {
      s = shell(tmux() + " capture-pane -p -t t");
      if (s.find(text) != std::string::npos) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return s;
  }
};

TEST(ZebInTerminal, ListScrollHelpAndEnd) {
  if (shell("command -v tmux").find("tmux") == std::string::npos) GTEST_SKIP() << "tmux is not installed";
  const std::string demo = std::string(ZEB_BUILD_DIR) + "/demo.pak";
  if (!std::filesystem::exists(demo)) GTEST_SKIP() << "no demo pack in the build";
  TempDir dir;
  std::filesystem::copy_file(demo, dir.file("demo.pak"));
  Tmux t;
  shell(t.tmux() + " new-session -d -s t -x 100 -y 30 -c " + dir.path() + " 'env TERM=xterm-256color PS1=\"$ \" sh'");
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
