// The window front end under a virtual X server: the real program in a window, keys
// sent with xdotool, screenshots compared with the headless run of the same script.
#include <gtest/gtest.h>

#ifdef ZEB_TEST_WINDOW
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/cp437.h"
#include "platform/frontends/window.h"
#include "platform/frontends/window_keys.h"
#include "platform/machine.h"
#include "platform/frontends/screen_render.h"
#include "tests/fixtures/pack_bytes.h"
#include "tests/platform/run_binary.h"
#include "tests/platform/tmux.h"
#include "tests/platform/window_harness.h"

namespace {

using namespace window_harness;

// The pixels of a PNG that the machine wrote (stored deflate blocks, RGB).
std::vector<uint8_t> stored_png_pixels(const std::string& png, int width, int height) {
  const size_t idat = png.find("IDAT");
  std::vector<uint8_t> raw;
  size_t pos = idat + 4 + 2;
  for (;;) {
    const bool last = png[pos] & 1;
    const size_t len = le16_at(png, pos + 1);
    raw.insert(raw.end(), png.begin() + long(pos + 5), png.begin() + long(pos + 5 + len));
    pos += 5 + len;
    if (last) break;
  }
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    rgb.insert(rgb.end(), raw.begin() + long(y * (width * 3 + 1) + 1), raw.begin() + long((y + 1) * (width * 3 + 1)));
  return rgb;
}

// The headless dumps as RGB pictures: a text dump drawn with the ROM font (cursor
// aside), a picture dump as it is.
Image text_dump_picture(const std::string& dump) {
  Machine m;
  const std::string txt = read_file(dump + ".txt"), attr = read_file(dump + ".attr");
  size_t t = 0;
  for (int cell = 0; cell < 2000; ++cell) {
    if (txt[t] == '\n') ++t;
    const int code = cp437_from_unicode(utf8_next(txt.data(), txt.size(), t));
    m.text_memory()[cell * 2] = uint8_t(code);
    const size_t a = size_t(cell / 80) * 161 + size_t(cell % 80) * 2;
    m.text_memory()[cell * 2 + 1] = uint8_t(std::stoi(attr.substr(a, 2), nullptr, 16));
  }
  std::vector<uint32_t> pixels;
  render_text_xrgb(m, false, pixels);
  Image img{TEXT_PIXELS_WIDE, TEXT_PIXELS_HIGH, {}};
  for (uint32_t p : pixels) img.rgb.insert(img.rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  return img;
}

std::string typed_script(const std::string& text) { return "\"" + text + "\""; }

Image picture_dump(const std::string& dump) { return Image{320, 200, stored_png_pixels(read_file(dump + ".png"), 320, 200)}; }

// The program in a window on a virtual X server.
class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_screenshot_tools()) GTEST_SKIP() << SCREENSHOT_TOOLS << " is not installed";
    display_ = std::make_unique<VirtualDisplay>();
    if (!display_->ready()) GTEST_SKIP() << "Xvfb cannot start here";
  }
  void start(const std::string& extra_env = "") {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("DISPLAY", display_->name().c_str(), 1);
      // Under the sanitizers: SDL's D-Bus and driver libraries keep memory (some of it in
      // libraries already unloaded at exit) that is no leak of the program's.
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      if (!extra_env.empty()) ::putenv(const_cast<char*>(extra_env.c_str()));
      ::execl(MACHINE_DEMO_BINARY, MACHINE_DEMO_BINARY, "--display=window", (char*)nullptr);
      ::_exit(127);
    }
    for (int i = 0; i < 100 && window_.empty(); ++i) {
      sleep_ms(50);
      window_ = shell("DISPLAY=" + display_->name() + " xdotool search --name machine_demo | head -1", true);
      while (!window_.empty() && std::isspace(static_cast<unsigned char>(window_.back()))) window_.pop_back();
    }
    sleep_ms(500);  // mapped and drawn (a window manager places it first)
  }
  void keys(const std::string& k) {
    shell("DISPLAY=" + display_->name() + " xdotool key --delay 30 --window " + window_ + " " + k, true);
    sleep_ms(400);
  }
  void resize(int w, int h) {
    shell("DISPLAY=" + display_->name() + " xdotool windowsize " + window_ + " " + std::to_string(w) + " " +
              std::to_string(h),
          true);
    sleep_ms(600);
  }
  bool geometry(int& x, int& y, int& w, int& h) { return window_geometry(*display_, window_, x, y, w, h); }
  Image screenshot() { return window_screenshot(*display_, window_); }
  // The screenshot shows `expected` over the largest 4:3 rectangle of the window's
  // real size; `spare` wrong pixels allowed (a blinking cursor's cell).
  void expect_shows(const Image& expected, int spare, const char* when) {
    SCOPED_TRACE(when);
    const Image shot = screenshot();
    ASSERT_GT(shot.width, 0) << "no screenshot";
    const Comparison c = compare_4_3(shot, expected);
    EXPECT_EQ(c.lit_outside, 0) << shot.width << "x" << shot.height;
    EXPECT_LE(c.wrong_inside, spare) << shot.width << "x" << shot.height << ", of " << c.rect_w * c.rect_h;
  }
  int wait_exit() {
    int st = 0;
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      }
      sleep_ms(50);
    }
    return -1;
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  TempDir dir;
  std::unique_ptr<VirtualDisplay> display_;
  pid_t pid_ = -1;
  std::string window_;
};

// Without a window manager, and with one (openbox).
class WindowSizes : public WindowRun, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    WindowRun::SetUp();
    if (IsSkipped() || HasFatalFailure() || !GetParam()) return;
    if (!have("openbox") || !have("xprop")) GTEST_SKIP() << "openbox or xprop is not installed";
    ASSERT_TRUE(display_->start_window_manager()) << "openbox did not start";
  }
};

TEST_P(WindowSizes, TextAndPicturesFillTheLargest4To3RectangleAtEverySize) {
  // The same keys headless first.
  write_file("keys.txt", "a b c Up dump=text F5 dump=picture x d e f dump=text2 F5 x g h dump=text3 Esc");
  const RunResult headless = run_binary(MACHINE_DEMO_BINARY, {"--display=headless", "--keys=keys.txt", "--dump-dir=d"});
  ASSERT_EQ(headless.status, 0) << headless.err;
  const Image text = text_dump_picture("d/text"), text2 = text_dump_picture("d/text2"),
              text3 = text_dump_picture("d/text3"), picture = picture_dump("d/picture");

  start();
  ASSERT_FALSE(window_.empty()) << "no window appeared";
  // It opens at 4:3, on the 1024x768 desktop.
  int x, y, w, h;
  ASSERT_TRUE(geometry(x, y, w, h));
  EXPECT_EQ(w * 3, h * 4) << w << "x" << h;
  EXPECT_LE(w, 1024);
  EXPECT_LE(h, 768);
  EXPECT_GT(w, 720);
  // A cell of the text screen in the window: the cursor may blink.
  auto cursor_cell = [&]() {
    int cx, cy, cw, ch;
    geometry(cx, cy, cw, ch);
    const int rw = std::min(cw, ch * 4 / 3), rh = std::min(ch, cw * 3 / 4);
    return (9 * rw / 720 + 2) * (16 * rh / 400 + 2);
  };

  keys("a b c Up");
  expect_shows(text, cursor_cell(), "text in the window as it opens");
  keys("F5");
  expect_shows(picture, 0, "picture in the window as it opens");
  keys("alt+Return");
  sleep_ms(400);
  ASSERT_TRUE(geometry(x, y, w, h));
  EXPECT_EQ(w, 1024) << "not fullscreen";
  EXPECT_EQ(h, 768) << "not fullscreen";
  expect_shows(picture, 0, "picture in fullscreen");
  keys("x d e f");
  expect_shows(text2, cursor_cell(), "text in fullscreen");
  keys("alt+Return");
  sleep_ms(400);
  ASSERT_TRUE(geometry(x, y, w, h));
  EXPECT_LT(w, 1024) << "still fullscreen";
  expect_shows(text2, cursor_cell(), "text after Alt+Enter twice");
  keys("F5");
  expect_shows(picture, 0, "picture after Alt+Enter twice");
  resize(800, 450);
  ASSERT_TRUE(geometry(x, y, w, h));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 450);
  expect_shows(picture, 0, "picture after a resize to 800x450");
  keys("x g h");
  expect_shows(text3, cursor_cell(), "text after a resize to 800x450");
  keys("Escape");
  EXPECT_EQ(wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, WindowSizes, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Openbox") : std::string("NoWindowManager");
                         });

TEST_F(WindowRun, ABurstOfKeysArrivesWhole) {
  // Far more keys than the BIOS buffer's 15, faster than the program takes them.
  const std::string burst = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz";
  write_file("keys.txt", typed_script(burst) + " dump=text Esc");
  const RunResult headless = run_binary(MACHINE_DEMO_BINARY, {"--display=headless", "--keys=keys.txt", "--dump-dir=d"});
  ASSERT_EQ(headless.status, 0) << headless.err;
  start();
  ASSERT_FALSE(window_.empty()) << "no window appeared";
  // Typed while the program is stopped, the keys all wait in its event queue at once.
  sleep_ms(300);
  ::kill(pid_, SIGSTOP);
  shell("DISPLAY=" + display_->name() + " xdotool type --delay 0 --window " + window_ + " " + burst, true);
  ::kill(pid_, SIGCONT);
  sleep_ms(800);
  const Image shot = screenshot();
  ASSERT_GT(shot.width, 0);
  const Comparison c = compare_4_3(shot, text_dump_picture("d/text"));
  const int cell = (9 * c.rect_w / 720 + 2) * (16 * c.rect_h / 400 + 2);  // the cursor's
  EXPECT_LE(c.wrong_inside, cell);
  keys("Escape");
  EXPECT_EQ(wait_exit(), 0);
}

TEST(WindowGeometry, TheLargest4To3RectangleAndTheWholeMultipleBelowIt) {
  const struct {
    int out_w, out_h, src_w, src_h;
    PictureGeometry want;
  } cases[] = {
      // The fullscreen of 1280x1024: 1280x960 in the middle; text once, mode 13h four times.
      {1280, 1024, 720, 400, {0, 32, 1280, 960, 720, 400}},
      {1280, 1024, 320, 200, {0, 32, 1280, 960, 1280, 800}},
      {1920, 1080, 720, 400, {240, 0, 1440, 1080, 1440, 800}},
      {800, 450, 320, 200, {100, 0, 600, 450, 320, 200}},
      {920, 690, 320, 200, {0, 0, 920, 690, 640, 400}},
      {300, 200, 720, 400, {17, 0, 266, 200, 720, 400}},  // smaller than the VGA: one smooth step down
  };
  for (const auto& c : cases) {
    const PictureGeometry g = picture_geometry(c.out_w, c.out_h, c.src_w, c.src_h);
    SCOPED_TRACE(std::to_string(c.out_w) + "x" + std::to_string(c.out_h) + " from " + std::to_string(c.src_w));
    EXPECT_EQ(g.x, c.want.x);
    EXPECT_EQ(g.y, c.want.y);
    EXPECT_EQ(g.w, c.want.w);
    EXPECT_EQ(g.h, c.want.h);
    EXPECT_EQ(g.scale_w, c.want.scale_w);
    EXPECT_EQ(g.scale_h, c.want.scale_h);
  }
  int w = 0, h = 0;
  initial_window_size(1024, 768, w, h);
  EXPECT_EQ(w, 920);
  EXPECT_EQ(h, 690);
  initial_window_size(1920, 1080, w, h);
  EXPECT_EQ(w, 1296);
  EXPECT_EQ(h, 972);
}

TEST_F(WindowRun, BeepReachesTheAudioDevice) {
  // SDL's disk driver writes what the device plays to sdlaudio.raw in the current directory.
  start("SDL_AUDIODRIVER=disk");
  ASSERT_FALSE(window_.empty());
  keys("F1");
  sleep_ms(400);
  keys("Escape");
  EXPECT_EQ(wait_exit(), 0);
  const std::string audio = read_file("sdlaudio.raw");
  ASSERT_FALSE(audio.empty()) << "SDL's disk audio driver wrote nothing";
  size_t sounding = 0;
  for (size_t i = 0; i + 1 < audio.size(); i += 2)
    if (audio[i] || audio[i + 1]) ++sounding;
  EXPECT_NEAR(double(sounding), 0.2 * 44100, 0.02 * 44100);
}

TEST(WindowKeys, PositionsGiveThePcCodes) {
  struct Case {
    SDL_Scancode sdl;
    bool shift;
    uint8_t scan, character;
  };
  const Case cases[] = {
      {SDL_SCANCODE_F1, false, 0x3B, 0},       {SDL_SCANCODE_F12, false, 0x86, 0},
      {SDL_SCANCODE_UP, false, 0x48, 0xE0},    {SDL_SCANCODE_KP_8, false, 0x48, 0},
      {SDL_SCANCODE_KP_8, true, 0x48, '8'},    {SDL_SCANCODE_KP_PLUS, false, 0x4E, '+'},
      {SDL_SCANCODE_KP_MINUS, false, 0x4A, '-'}, {SDL_SCANCODE_EQUALS, true, 0x0D, '+'},
      {SDL_SCANCODE_A, false, 0x1E, 'a'},      {SDL_SCANCODE_A, true, 0x1E, 'A'},
      {SDL_SCANCODE_LEFTBRACKET, false, 0x1A, '['}, {SDL_SCANCODE_RIGHTBRACKET, false, 0x1B, ']'},
      {SDL_SCANCODE_ESCAPE, false, 0x01, 0x1B}, {SDL_SCANCODE_RETURN, false, 0x1C, 0x0D},
      {SDL_SCANCODE_PAGEDOWN, false, 0x51, 0xE0}, {SDL_SCANCODE_1, true, 0x02, '!'},
  };
  for (const Case& c : cases) {
    Key k;
    ASSERT_TRUE(pc_key_for_sdl(c.sdl, c.shift, false, false, k)) << int(c.sdl);
    EXPECT_EQ(k.scan, c.scan) << int(c.sdl);
    EXPECT_EQ(k.character, c.character) << int(c.sdl);
  }
  Key k;
  EXPECT_TRUE(pc_key_for_sdl(SDL_SCANCODE_C, false, true, false, k));
  EXPECT_EQ(k.character, 3);
  EXPECT_FALSE(pc_key_for_sdl(SDL_SCANCODE_MUTE, false, false, false, k));
}

}  // namespace
#endif
