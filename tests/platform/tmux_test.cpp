// The terminal front end in a real terminal: a program runs inside tmux, keys
// are sent with send-keys and the screen is read with capture-pane.
#include "tests/platform/tmux.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/frontends/terminal.h"
#include "platform/utf8.h"
#include "tests/platform/test_support.h"

namespace {

TEST(TerminalInTmux, DrawsTakesKeysAndLeavesAUsableTerminal) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  Tmux t;
  t.start(dir.path());
  t.keys(std::string("'") + MACHINE_DEMO_BINARY + " --display=terminal; echo status=$?' Enter");
  std::string s = t.wait_for("keys:");
  ASSERT_NE(s.find("keys:"), std::string::npos) << s;
  t.keys("a b c Up");
  s = t.wait_for("abc[48]");
  EXPECT_NE(s.find("abc[48]"), std::string::npos) << s;
  t.keys("F5");
  s = t.wait_for("▀");
  if (TerminalFrontEnd::draws_pictures()) {
    // The picture as character art over most of the terminal.
    size_t drawn = 0;
    for (size_t i = 0; i < s.size();) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      const size_t n = utf8_length(c);
      if (c > ' ') ++drawn;
      i += n;
    }
    EXPECT_GT(drawn, 1500u) << s;
  } else {
    s = t.wait_for("Graphics mode");
    EXPECT_NE(s.find("Graphics mode"), std::string::npos) << s;
  }
  t.keys("x");  // back to text mode, which the mode set cleared
  t.keys("z y x");
  ASSERT_NE(t.wait_for("zyx").find("zyx"), std::string::npos);
  t.keys("Escape");
  s = t.wait_for("status=0");
  ASSERT_NE(s.find("status=0"), std::string::npos) << s;
  // The last screen stays on the terminal above the prompt.
  EXPECT_NE(s.find("zyx"), std::string::npos) << s;
  // Echo and line editing are back.
  t.keys("'echo done-$((40+2))' Enter");
  s = t.wait_for("done-42");
  EXPECT_NE(s.find("echo done-$((40+2))"), std::string::npos) << s;
  EXPECT_NE(s.find("done-42"), std::string::npos) << s;
}

TEST(TerminalInTmux, InterruptRestoresTheTerminal) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  Tmux t;
  t.start(dir.path());
  t.keys(std::string("'") + MACHINE_DEMO_BINARY + " --display=terminal; echo status=$?' Enter");
  ASSERT_NE(t.wait_for("keys:").find("keys:"), std::string::npos);
  t.keys("a b c");
  ASSERT_NE(t.wait_for("abc").find("abc"), std::string::npos);
  t.keys("C-c");  // the shell drops the rest of the command line
  t.keys("'echo back-$((1+1))' Enter");
  std::string s;
  s = t.wait_for("back-2");
  EXPECT_NE(s.find("echo back-$((1+1))"), std::string::npos) << s;
  // The last screen stays above the prompt, as after a normal end.
  EXPECT_NE(s.find("keys:"), std::string::npos) << s;
  EXPECT_NE(s.find("abc"), std::string::npos) << s;
  EXPECT_LT(s.find("abc"), s.find("echo back-")) << s;
}

}  // namespace
