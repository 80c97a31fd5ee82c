// The window front end under a virtual X server: the real program in a window, keys
// sent with xdotool, screenshots compared with the headless run of the same script.
#include <gtest/gtest.h>

#ifdef ZEB_TEST_WINDOW
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/cp437.h"
#include "platform/frontends/window_keys.h"
#include "platform/machine.h"
#include "platform/frontends/screen_render.h"
#include "tests/platform/run_binary.h"
#include "tests/platform/tmux.h"

namespace {

bool have(const char* tool) { return !shell(std::string("command -v ") + tool, true).empty(); }

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// An X server of the test's own.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    name_ = ":" + std::to_string(90 + ::getpid() % 500);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execlp("Xvfb", "Xvfb", name_.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", (char*)nullptr);
      ::_exit(127);
    }
    for (int i = 0; i < 100 && !ready(); ++i) sleep_ms(50);
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return shell("DISPLAY=" + name_ + " xdpyinfo | head -1", true).find("name") != std::string::npos; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  pid_t pid_ = -1;
};

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// A binary PPM (P6) as netpbm writes it.
Image parse_ppm(const std::string& ppm) {
  Image img;
  int maxval = 0;
  size_t pos = 0;
  auto token = [&]() {
    while (pos < ppm.size() && (std::isspace(static_cast<unsigned char>(ppm[pos])) || ppm[pos] == '#')) {
      if (ppm[pos] == '#')
        while (pos < ppm.size() && ppm[pos] != '\n') ++pos;
      else
        ++pos;
    }
    size_t start = pos;
    while (pos < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[pos]))) ++pos;
    return ppm.substr(start, pos - start);
  };
  if (token() != "P6") return img;
  img.width = std::stoi(token());
  img.height = std::stoi(token());
  maxval = std::stoi(token());
  ++pos;
  if (maxval != 255 || ppm.size() < pos + size_t(img.width) * img.height * 3) return Image{};
  img.rgb.assign(ppm.begin() + long(pos), ppm.begin() + long(pos) + long(img.width) * img.height * 3);
  return img;
}

// The pixels of a PNG that the machine wrote (stored deflate blocks, RGB).
std::vector<uint8_t> stored_png_pixels(const std::string& png, int width, int height) {
  const size_t idat = png.find("IDAT");
  std::vector<uint8_t> raw;
  size_t pos = idat + 4 + 2;
  for (;;) {
    const bool last = png[pos] & 1;
    const size_t len = uint8_t(png[pos + 1]) | uint8_t(png[pos + 2]) << 8;
    raw.insert(raw.end(), png.begin() + long(pos + 5), png.begin() + long(pos + 5 + len));
    pos += 5 + len;
    if (last) break;
  }
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    rgb.insert(rgb.end(), raw.begin() + long(y * (width * 3 + 1) + 1), raw.begin() + long((y + 1) * (width * 3 + 1)));
  return rgb;
}

class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have("Xvfb") || !have("xdotool") || !have("xwd") || !have("xwdtopnm") || !have("xdpyinfo"))
      GTEST_SKIP() << "Xvfb, xdotool, xwd, xdpyinfo or netpbm is not installed";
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
  }
  void keys(const std::string& k) {
    shell("DISPLAY=" + display_->name() + " xdotool key --delay 30 --window " + window_ + " " + k, true);
    sleep_ms(300);
  }
  // The window's part of the whole screen (a window of its own may read back black
  // where the renderer draws through OpenGL).
  Image screenshot() {
    const std::string geometry = shell("DISPLAY=" + display_->name() + " xdotool getwindowgeometry --shell " + window_, true);
    auto field = [&](const char* name) {
      const size_t at = geometry.find(std::string(name) + "=");
      return at == std::string::npos ? -1 : std::atoi(geometry.c_str() + at + std::strlen(name) + 1);
    };
    const int x = field("X"), y = field("Y"), w = field("WIDTH"), h = field("HEIGHT");
    const Image root = parse_ppm(shell("DISPLAY=" + display_->name() + " xwd -silent -root | xwdtopnm | pnmdepth 255", true));
    Image img;
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > root.width || y + h > root.height) return img;
    img.width = w;
    img.height = h;
    for (int row = 0; row < h; ++row)
      img.rgb.insert(img.rgb.end(), root.rgb.begin() + long((size_t(y + row) * root.width + size_t(x)) * 3),
                     root.rgb.begin() + long((size_t(y + row) * root.width + size_t(x + w)) * 3));
    return img;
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

TEST_F(WindowRun, TextAndGraphicsLookLikeTheHeadlessDumps) {
  // The same keys headless first.
  write_file("keys.txt", "a b c Up dump=text F5 dump=picture x Esc");
  const RunResult headless = run_binary(MACHINE_DEMO_BINARY, {"--display=headless", "--keys=keys.txt", "--dump-dir=d"});
  ASSERT_EQ(headless.status, 0) << headless.err;

  start();
  ASSERT_FALSE(window_.empty()) << "no window appeared";
  keys("a b c Up");
  Image shot = screenshot();
  ASSERT_EQ(shot.width, TEXT_PIXELS_WIDE);
  ASSERT_EQ(shot.height, TEXT_PIXELS_HIGH);
  // The expected picture: the dumped cells drawn with the ROM font, cursor aside.
  Machine m;
  const std::string txt = read_file("d/text.txt"), attr = read_file("d/text.attr");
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
  std::vector<uint8_t> expected;
  for (uint32_t p : pixels) expected.insert(expected.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  int differing_cells = 0;
  for (int cell = 0; cell < 2000; ++cell) {
    bool differs = false;
    for (int line = 0; line < 16 && !differs; ++line)
      for (int x = 0; x < 9 && !differs; ++x) {
        const size_t p = (size_t((cell / 80) * 16 + line) * TEXT_PIXELS_WIDE + size_t((cell % 80) * 9 + x)) * 3;
        differs = std::memcmp(&shot.rgb[p], &expected[p], 3) != 0;
      }
    differing_cells += differs;
  }
  EXPECT_LE(differing_cells, 1);  // at most the blinking cursor's cell

  keys("F5");
  shot = screenshot();
  const std::vector<uint8_t> frame = stored_png_pixels(read_file("d/picture.png"), 320, 200);
  // 320x200 stretched to 4:3 (320x240) in the middle of the 720x400 window.
  int wrong = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint8_t* got = &shot.rgb[(size_t(80 + y) * 720 + size_t(200 + x)) * 3];
      bool ok = false;
      for (int dy = -1; dy <= 1 && !ok; ++dy) {
        const int sy = std::clamp(y * 200 / 240 + dy, 0, 199);
        ok = std::memcmp(got, &frame[(size_t(sy) * 320 + size_t(x)) * 3], 3) == 0;
      }
      wrong += !ok;
    }
  EXPECT_EQ(wrong, 0);
  keys("x Escape");
  EXPECT_EQ(wait_exit(), 0);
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
