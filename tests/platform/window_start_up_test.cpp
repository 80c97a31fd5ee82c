// ZEB's start-up in a window: the lines it prints before it draws a screen of its own
// (the banner, the sound card's messages) are on the window's screen, where its user
// looks, and not in the terminal that launched it; a run that ends before drawing
// leaves them in that terminal too, since the window closes with it.
#include <gtest/gtest.h>

#ifdef ZEB_TEST_WINDOW
#include <filesystem>

#include "browser/zeb_main.h"
#include "platform/cp437.h"
#include "platform/frontends/screen_render.h"
#include "platform/machine.h"
#include "platform/teletype.h"
#include "sound/setup_sound.h"
#include "sound/sound_config.h"
#include "tests/platform/window_harness.h"

namespace {

using namespace window_harness;

// A card at 240h while BLASTER says 220h: the reset fails and start-up waits for a key.
const char* const CARD = "--sound-card=A240";
const char* const BLASTER = "--blaster=A220 I5 D1";

class WindowStartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_screenshot_tools()) GTEST_SKIP() << SCREENSHOT_TOOLS << " is not installed";
    display_ = std::make_unique<VirtualDisplay>();
    if (!display_->ready()) GTEST_SKIP() << "Xvfb cannot start here";
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // ZEB in a window with `args`; its standard output to out.txt, standard error to err.txt.
  void start(std::vector<std::string> args, const std::string& title) {
    args.insert(args.begin(), {ZEB_BINARY, "--display=window"});
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("DISPLAY", display_->name().c_str(), 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // SDL's libraries keep memory past exit
      for (const char* v : {"BLASTER", "ZEB_DISPLAY", "ZEB_SOUND_CARD", "ZEB_BLASTER", "ZEB_CLOCK", "ZEB_AUDIO_OUT",
                            "ZEB_KEYS", "ZEB_DUMP_DIR"})
        ::unsetenv(v);
      if (!std::freopen("out.txt", "w", stdout) || !std::freopen("err.txt", "w", stderr)) ::_exit(126);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(ZEB_BINARY, argv.data());
      ::_exit(127);
    }
    for (int i = 0; i < 100 && window_.empty(); ++i) {
      sleep_ms(50);
      window_ = display_->run("xdotool search --name '" + title + "' | head -1");
      while (!window_.empty() && std::isspace(static_cast<unsigned char>(window_.back()))) window_.pop_back();
    }
  }
  int wait_exit() {
    int st = 0;
    for (int i = 0; i < 200; ++i, sleep_ms(50))
      if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      }
    return -1;
  }

  TempDir dir;
  std::unique_ptr<VirtualDisplay> display_;
  pid_t pid_ = -1;
  std::string window_;
};

// The lines ZEB's own code prints up to the failed reset's key wait (on a machine
// without a front end: to standard output, and nobody types, so the wait ends the run),
// put on a fresh text screen as DOS's teletype puts them, drawn as the window draws
// text (the cursor aside).
Image expected_reset_failed_screen() {
  std::string printed;
  {
    MachineConfig config;
    config.environment["BLASTER"] = "A220 I5 D1";
    config.sound_base = 0x240;
    Machine m(config);
    MachineScope scope(m);
    reset_sound_config();
    testing::internal::CaptureStdout();
    try {
      print_banner();
      setup_sound();
    } catch (const MachineExit&) {
    }
    printed = testing::internal::GetCapturedStdout();
  }
  EXPECT_NE(printed.find("Sound Blaster reset failed! Your settings may be wrong.\n"), std::string::npos) << printed;
  Machine m;
  for (size_t at = 0; at < printed.size();) {
    const int code = cp437_from_unicode(utf8_next(printed.data(), printed.size(), at));
    if (code == '\n') teletype_output(m, '\r');
    teletype_output(m, uint8_t(code));
  }
  std::vector<uint32_t> pixels;
  render_text_xrgb(m, false, pixels);
  Image img{TEXT_PIXELS_WIDE, TEXT_PIXELS_HIGH, {}};
  for (uint32_t p : pixels) img.rgb.insert(img.rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  return img;
}

TEST_F(WindowStartUp, TheResetFailureIsOnTheWindowsScreenAndNotInTheTerminal) {
  std::filesystem::copy_file(std::string(ZEB_BUILD_DIR) + "/demo.pak", "demo.pak");
  start({CARD, BLASTER, "demo.pak"}, "zeb - demo.pak");
  ASSERT_FALSE(window_.empty()) << "no window appeared: " << read_file("err.txt");
  const Image expected = expected_reset_failed_screen();
  // The window shows the screen once it is mapped and drawn; under load that takes a while.
  Comparison c;
  int shot_w = 0, shot_h = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    sleep_ms(300);
    const Image shot = window_screenshot(*display_, window_);
    if (shot.width == 0) continue;
    shot_w = shot.width;
    shot_h = shot.height;
    c = compare_4_3(shot, expected);
    // The blinking cursor's cell, enlarged, may differ.
    const int cursor_cell = (c.rect_w / 80 + 3) * (c.rect_h / 25 + 3);
    if (c.lit_outside == 0 && c.wrong_inside <= cursor_cell) break;
  }
  EXPECT_EQ(c.lit_outside, 0) << shot_w << "x" << shot_h;
  EXPECT_LE(c.wrong_inside, (c.rect_w / 80 + 3) * (c.rect_h / 25 + 3))
      << shot_w << "x" << shot_h << ", of " << c.rect_w * c.rect_h;
  EXPECT_EQ(read_file("out.txt"), "") << "the launching terminal got the program's lines";
  EXPECT_EQ(::waitpid(pid_, nullptr, WNOHANG), 0) << "ZEB waits for a key at the message";
}

// No pack named: the usage text is on the screen for as long as the window stays, then
// in the launching terminal, line by line as the program printed it.
TEST_F(WindowStartUp, AnEndBeforeAnyScreenLeavesTheLinesInTheTerminal) {
  start({}, "zeb");
  EXPECT_EQ(wait_exit(), 2);
  const std::string out = read_file("out.txt");
  EXPECT_NE(out.find("\n  Initialising...\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n Syntax Incorrect:\n\n             ZEB <filename.pak>\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n Where <filename.pak> is the name of an id Software PAK file.\n"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 7), "\nError\n") << out;
}

}  // namespace
#endif
