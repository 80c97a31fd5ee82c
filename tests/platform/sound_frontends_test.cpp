// The sound reaching a person: the window and the terminal play the machine's audio
// through SDL (checked with SDL's disk driver, which writes what the device plays),
// and say nothing where no sound device exists.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "tests/platform/run_binary.h"
#include "tests/platform/tmux.h"
#include "tests/sound/sound_fixture.h"

namespace {

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
bool have(const char* tool) { return !shell(std::string("command -v ") + tool, true).empty(); }

// 1.5 s of a ramp at 11,025 Hz as the fifth entry, where the browser's bar starts.
const std::string SOUND = ramp(16000);
void write_sound_pack() {
  WavSpec w;
  w.samples = SOUND;
  write_file("pack.pak", pack_bytes({{"quake.rc", "exec"}, {"a.cfg", "bind"}, {"b.cfg", "bind"},
                                     {"maps/e1m1.bsp", "bsp"}, {"sound/ramp.wav", wav_bytes(w)}}));
}

struct Played {
  std::string samples;  // the card's samples back, runs merged, silence left out
  size_t gaps = 0;      // silent device samples between the first and the last sound
};
Played played_from_raw(const std::string& raw) {
  std::vector<int16_t> s;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) s.push_back(int16_t(le16_at(raw, i)));
  Played p;
  int last = -1;
  size_t first = 0, end = s.size();
  while (first < s.size() && s[first] == 0) ++first;
  while (end > first && s[end - 1] == 0) --end;
  for (size_t i = first; i < end; ++i) {
    if (s[i] == 0) {
      ++p.gaps;
      continue;
    }
    const int b = s[i] / 256 + 128;
    if (b != last) p.samples += char(b);
    last = b;
  }
  return p;
}

class WindowSound : public testing::Test {
 protected:
  void SetUp() override {
    if (!have("Xvfb") || !have("xdotool") || !have("xdpyinfo")) GTEST_SKIP() << "Xvfb, xdotool or xdpyinfo is missing";
#ifndef ZEB_TEST_WINDOW
    GTEST_SKIP() << "this build has no window front end";
#endif
    display_ = ":" + std::to_string(600 + ::getpid() % 300);
    xvfb_ = ::fork();
    if (xvfb_ == 0) {
      ::execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", (char*)nullptr);
      ::_exit(127);
    }
    for (int i = 0; i < 100; ++i, sleep_ms(50))
      if (shell("DISPLAY=" + display_ + " xdpyinfo | head -1", true).find("name") != std::string::npos) return;
    GTEST_SKIP() << "Xvfb cannot start here";
  }
  void TearDown() override {
    if (zeb_ > 0) {
      ::kill(zeb_, SIGKILL);
      ::waitpid(zeb_, nullptr, 0);
    }
    if (xvfb_ > 0) {
      ::kill(xvfb_, SIGTERM);
      ::waitpid(xvfb_, nullptr, 0);
    }
  }
  // zeb in a window on pack.pak with SDL's audio driver `driver`; standard error to err.txt.
  void start(const std::string& driver) {
    zeb_ = ::fork();
    if (zeb_ == 0) {
      ::setenv("DISPLAY", display_.c_str(), 1);
      ::setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
      ::setenv("SDL_DISKAUDIOFILE", "sdl.raw", 1);
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      for (const char* v : {"BLASTER", "ZEB_DISPLAY", "ZEB_SOUND_CARD", "ZEB_BLASTER", "ZEB_CLOCK", "ZEB_AUDIO_OUT"})
        ::unsetenv(v);
      if (!std::freopen("err.txt", "w", stderr)) ::_exit(126);
      ::execl(ZEB_BINARY, ZEB_BINARY, "--display=window", "pack.pak", (char*)nullptr);
      ::_exit(127);
    }
    for (int i = 0; i < 100 && window_.empty(); ++i) {
      sleep_ms(50);
      window_ = shell("DISPLAY=" + display_ + " xdotool search --name 'zeb - pack.pak' | head -1", true);
      while (!window_.empty() && std::isspace(static_cast<unsigned char>(window_.back()))) window_.pop_back();
    }
  }
  void keys(const std::string& k) {
    shell("DISPLAY=" + display_ + " xdotool key --delay 50 --window " + window_ + " " + k, true);
  }
  int wait_exit() {
    int st = 0;
    for (int i = 0; i < 200; ++i, sleep_ms(50))
      if (::waitpid(zeb_, &st, WNOHANG) == zeb_) {
        zeb_ = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      }
    return -1;
  }
  TempDir dir;
  std::string display_, window_;
  pid_t xvfb_ = -1, zeb_ = -1;
};

TEST_F(WindowSound, F5PlaysTheWavWholeAndWithoutDropouts) {
  write_sound_pack();
  start("disk");
  ASSERT_FALSE(window_.empty()) << "no window appeared";
  sleep_ms(1500);  // the logo takes keys once start-up is done, later under load
  keys("space");
  sleep_ms(500);
  keys("F5");
  sleep_ms(2500);
  keys("Escape");
  EXPECT_EQ(wait_exit(), 0);
  const Played p = played_from_raw(read_file("sdl.raw"));
  EXPECT_TRUE(same_samples(p.samples, SOUND));
  EXPECT_EQ(p.gaps, 0u) << "the device ran dry while the sound played";
}

// Where no sound device exists, the window once printed eight ALSA error lines.
TEST_F(WindowSound, MissingSoundDeviceIsNotReported) {
  if (shell("ls /dev/snd 2>/dev/null").find("pcm") != std::string::npos) GTEST_SKIP() << "this machine has a sound device";
  write_sound_pack();
  start("alsa");
  ASSERT_FALSE(window_.empty()) << "no window appeared";
  sleep_ms(1500);  // the logo takes keys once start-up is done, later under load
  keys("space");
  sleep_ms(500);
  keys("Escape");
  int status = wait_exit();
  if (status == -1) {  // the blank came before the logo took keys: Escape ended the logo
    keys("Escape");
    status = wait_exit();
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file("err.txt").find("ALSA"), std::string::npos) << read_file("err.txt");
}

// The terminal opens SDL's audio alone, without a window.
TEST(TerminalSound, PlaysThroughSdlWhereItFindsADeviceAndSaysNothingWhereNone) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  write_sound_pack();
  {
    Tmux t;
    t.start(dir.path());
    t.keys("'SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sdl.raw " ZEB_BINARY " --display=terminal pack.pak; echo END-$?' Enter");
    sleep_ms(1500);  // the logo
    t.keys("Space");
    t.wait_for("Entry name", 5000);
    sleep_ms(300);
    t.keys("F5");
    sleep_ms(2500);
    t.keys("Escape");
    const std::string end = t.wait_for("\nEND-", 5000);
    EXPECT_NE(end.find("END-0"), std::string::npos) << end;
    const Played p = played_from_raw(read_file("sdl.raw"));
    EXPECT_TRUE(same_samples(p.samples, SOUND));
    EXPECT_EQ(p.gaps, 0u) << "the device ran dry while the sound played";
  }
  {
    // With SDL's audio open, Ctrl-C still ends the program.
    Tmux t;
    t.start(dir.path());
    t.keys("'SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sdl.raw " ZEB_BINARY " --display=terminal pack.pak' Enter");
    sleep_ms(1500);
    t.keys("C-c");
    t.keys("'echo back-$((1+1))' Enter");
    EXPECT_NE(t.wait_for("back-2").find("back-2"), std::string::npos) << t.screen();
  }
  if (shell("ls /dev/snd 2>/dev/null").find("pcm") != std::string::npos) return;  // a device: nothing to say anyway
  Tmux t;
  t.start(dir.path());
  t.keys("'SDL_AUDIODRIVER=alsa " ZEB_BINARY " --display=terminal pack.pak 2>err.txt; echo END-$?' Enter");
  sleep_ms(1500);
  EXPECT_EQ(t.screen().find("ALSA"), std::string::npos) << t.screen();
  t.keys("Space");
  sleep_ms(500);
  t.keys("Escape");
  t.wait_for("\nEND-", 5000);
  EXPECT_EQ(read_file("err.txt").find("ALSA"), std::string::npos) << read_file("err.txt");
}

}  // namespace
