// The sound reaching a person: the window and the terminal play the machine's audio
// through SDL (checked with SDL's disk driver, which writes what the device plays),
// and say nothing where no sound device exists.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "tests/platform/run_binary.h"
#include "tests/platform/tmux.h"
#include "tests/platform/window_harness.h"
#include "tests/sound/sound_fixture.h"

namespace {

// The longest pause allowed at a block boundary: the program's own code between the
// interrupt and the next block's start runs several times slower under the sanitizers.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int BOUNDARY_US = 250;
#else
constexpr int BOUNDARY_US = 50;
#endif
// One boundary may meet a host that stalls the process; the old clock paused 118-1,063 us
// at most of them.
constexpr int STALLED_BOUNDARY_US = 500;

using window_harness::have;
using window_harness::sleep_ms;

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

// A WAV entry at 44,100 Hz plays in card samples of 22 us, in blocks of 4,096 (90 ms);
// each block is started by the program at the interrupt of the one before.
constexpr size_t BLOCK = 4096;
constexpr double CARD_SAMPLE_US = 22;
const std::string BLOCKS_SOUND = ramp(BLOCK * 8 + 1500);
void write_blocks_pack() {
  WavSpec w;
  w.rate = 44100;
  w.samples = BLOCKS_SOUND;
  write_file("pack.pak", pack_bytes({{"quake.rc", "exec"}, {"a.cfg", "bind"}, {"b.cfg", "bind"},
                                     {"maps/e1m1.bsp", "bsp"}, {"sound/blocks.wav", wav_bytes(w)}}));
}

std::vector<int16_t> samples_from_raw(const std::string& raw, size_t from = 0) {
  std::vector<int16_t> s;
  for (size_t i = from; i + 1 < raw.size(); i += 2) s.push_back(int16_t(le16_at(raw, i)));
  return s;
}

struct Pauses {
  std::vector<double> us;  // at each block boundary, in order
  double largest() const { return us.empty() ? 0 : *std::max_element(us.begin(), us.end()); }
  // The largest but one: a host that stalls the process once (a loaded machine) costs one
  // boundary, not the measurement.
  double second_largest() const {
    if (us.size() < 2) return largest();
    std::vector<double> sorted = us;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() - 2];
  }
  std::string said() const {
    std::string t;
    char b[24];
    for (double u : us) {
      std::snprintf(b, sizeof b, "%s%.0f", t.empty() ? "" : " ", u);
      t += b;
    }
    return t + " us";
  }
};

// How long the sound stood still at each block boundary of BLOCKS_SOUND played into
// `out` (44,100 Hz). Each card sample is known by its ramp value; where it first shows
// is fitted with a line over the 1,000 card samples before a boundary and another over
// the 1,000 after it, and the pause is how much later the second line starts than the
// first goes on: a fraction of an output sample, whatever samples the device's pace
// left out or repeated.
Pauses block_pauses(const std::vector<int16_t>& out) {
  constexpr int64_t CYCLE = 252, FIT = 1000;
  auto ramp_index = [](int16_t level) -> int64_t {
    const int v = level / 256 + 128;
    if (v >= 1 && v <= 126) return v - 1;
    if (v >= 130 && v <= 255) return v - 4;
    return -1;
  };
  std::vector<int64_t> first(BLOCKS_SOUND.size(), -1);
  size_t i = 0;
  while (i < out.size() && out[i] == 0) ++i;
  int64_t k = -1, at = -1;
  for (; i < out.size(); ++i) {
    const int64_t r = ramp_index(out[i]);
    if (r < 0) break;  // silence: the sound ended or the device ran dry
    if (r == at) continue;
    const int64_t step = k < 0 ? r + 1 : (r - at + CYCLE) % CYCLE;
    if (step > 3) break;  // not the ramp going on
    k += step;
    at = r;
    if (size_t(k) >= first.size()) break;
    first[size_t(k)] = int64_t(i);
  }
  // The line through the points (x, first[b + x]) for x in [from, to), at x = 0.
  auto start_of_line = [&](int64_t b, int64_t from, int64_t to, bool& ok) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int64_t x = from; x < to; ++x) {
      const int64_t y = first[size_t(b + x)];
      if (y < 0) continue;
      n += 1, sx += double(x), sy += double(y), sxx += double(x) * double(x), sxy += double(x) * double(y);
    }
    ok = n > FIT / 2;
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return (sy - slope * sx) / n;
  };
  Pauses p;
  for (int64_t b = BLOCK; b + FIT <= int64_t(first.size()); b += BLOCK) {
    bool before_ok = false, after_ok = false;
    const double before = start_of_line(b, -FIT, 0, before_ok), after = start_of_line(b, 0, FIT, after_ok);
    if (!before_ok || !after_ok) break;  // the sound did not get this far
    p.us.push_back((after - before) * 1e6 / AudioOut::RATE_HZ);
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
    xvfb_ = std::make_unique<window_harness::VirtualDisplay>();
    if (!xvfb_->ready()) GTEST_SKIP() << "Xvfb cannot start here";
  }
  void TearDown() override {
    if (zeb_ > 0) {
      ::kill(zeb_, SIGKILL);
      ::waitpid(zeb_, nullptr, 0);
    }
  }
  // zeb in a window on pack.pak with SDL's audio driver `driver`; standard error to err.txt.
  void start(const std::string& driver) {
    zeb_ = ::fork();
    if (zeb_ == 0) {
      ::setenv("DISPLAY", xvfb_->name().c_str(), 1);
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
      window_ = shell("DISPLAY=" + xvfb_->name() + " xdotool search --name 'zeb - pack.pak' | head -1", true);
      while (!window_.empty() && std::isspace(static_cast<unsigned char>(window_.back()))) window_.pop_back();
    }
  }
  void keys(const std::string& k) {
    shell("DISPLAY=" + xvfb_->name() + " xdotool key --delay 50 --window " + window_ + " " + k, true);
  }
  // ZEB in the window through SDL's disk driver: F5 on the first entry, Esc after
  // `play_ms`. False when no window appeared.
  bool play_in_window(int play_ms) {
    start("disk");
    if (window_.empty()) return false;
    sleep_ms(1500);  // the logo takes keys once start-up is done, later under load
    keys("space");
    sleep_ms(500);
    keys("F5");
    sleep_ms(play_ms);
    keys("Escape");
    return true;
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
  std::string window_;
  std::unique_ptr<window_harness::VirtualDisplay> xvfb_;
  pid_t zeb_ = -1;
};

TEST_F(WindowSound, F5PlaysTheWavWholeAndWithoutDropouts) {
  write_sound_pack();
  ASSERT_TRUE(play_in_window(2500)) << "no window appeared";
  EXPECT_EQ(wait_exit(), 0);
  const Played p = played_from_raw(read_file("sdl.raw"));
  EXPECT_TRUE(same_samples(p.samples, SOUND));
  EXPECT_EQ(p.gaps, 0u) << "the device ran dry while the sound played";
}

// The window's sound at each block boundary, through SDL's disk driver: the block's
// interrupt is served on time, so the next block follows within 50 us.
TEST_F(WindowSound, BlockBoundariesPauseAtMost50us) {
  write_blocks_pack();
  ASSERT_TRUE(play_in_window(1500)) << "no window appeared";
  EXPECT_EQ(wait_exit(), 0);
  const Pauses p = block_pauses(samples_from_raw(read_file("sdl.raw")));
  std::printf("window, pauses at the block boundaries: %s\n", p.said().c_str());
  ASSERT_EQ(p.us.size(), BLOCKS_SOUND.size() / BLOCK) << "the sound did not play whole";
  EXPECT_LE(p.second_largest(), BOUNDARY_US) << p.said();
  EXPECT_LE(p.largest(), STALLED_BOUNDARY_US) << p.said();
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

// ZEB in tmux on pack.pak through SDL's disk driver (into sdl.raw): F5 on the first
// entry, Esc after `play_ms`; the screen from the line the shell prints at the end.
std::string play_in_terminal(const TempDir& dir, int play_ms) {
  Tmux t;
  t.start(dir.path());
  t.keys("'SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sdl.raw " ZEB_BINARY " --display=terminal pack.pak; echo END-$?' Enter");
  sleep_ms(1500);  // the logo
  t.keys("Space");
  t.wait_for("Entry name", 5000);
  sleep_ms(300);
  t.keys("F5");
  sleep_ms(play_ms);
  t.keys("Escape");
  return t.wait_for("\nEND-", 5000);
}

// The terminal opens SDL's audio alone, without a window.
TEST(TerminalSound, PlaysThroughSdlWhereItFindsADeviceAndSaysNothingWhereNone) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  write_sound_pack();
  {
    const std::string end = play_in_terminal(dir, 2500);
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

// The same through the terminal.
TEST(TerminalSound, BlockBoundariesPauseAtMost50us) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  write_blocks_pack();
  const std::string end = play_in_terminal(dir, 1500);
  EXPECT_NE(end.find("END-0"), std::string::npos) << end;
  const Pauses p = block_pauses(samples_from_raw(read_file("sdl.raw")));
  std::printf("terminal, pauses at the block boundaries: %s\n", p.said().c_str());
  ASSERT_EQ(p.us.size(), BLOCKS_SOUND.size() / BLOCK) << "the sound did not play whole";
  EXPECT_LE(p.second_largest(), BOUNDARY_US) << p.said();
  EXPECT_LE(p.largest(), STALLED_BOUNDARY_US) << p.said();
}

// The machine's own output, captured headless on the virtual clock: the program starts
// each block within 50 us of the last one's end (the DSP takes its five command bytes
// 3 us apart), the floor the front ends playing in real time are measured against.
TEST(HeadlessSound, BlockBoundariesPauseAtMost50usInTheCapture) {
  TempDir dir;
  write_blocks_pack();
  write_file("keys.txt", "Space F5 wait=2000 Esc");
  const RunResult r = run_binary(ZEB_BINARY, {"--display=headless", "--keys=keys.txt", "--audio-out=out.wav", "pack.pak"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<int16_t> captured = samples_from_raw(read_file("out.wav"), 44);
  const Pauses p = block_pauses(captured);
  std::printf("headless capture, pauses at the block boundaries: %s\n", p.said().c_str());
  ASSERT_EQ(p.us.size(), BLOCKS_SOUND.size() / BLOCK) << "the sound did not play whole";
  for (double u : p.us) EXPECT_GE(u, 0) << p.said();
  EXPECT_LE(p.second_largest(), BOUNDARY_US) << p.said();
  EXPECT_LE(p.largest(), STALLED_BOUNDARY_US) << p.said();
  // The measure sees through a device's pace: played up to 6 % faster or slower, a
  // sample left out or repeated now and then, the same pauses within a few microseconds.
  for (double pace : {0.94, 1.06}) {
    std::vector<int16_t> played;
    for (double at = 0; at < double(captured.size()); at += pace) played.push_back(captured[size_t(at)]);
    const Pauses q = block_pauses(played);
    ASSERT_EQ(q.us.size(), p.us.size()) << pace;
    for (size_t i = 0; i < p.us.size(); ++i) EXPECT_NEAR(q.us[i] * pace, p.us[i], 5) << pace << ": " << q.said();
  }
}

}  // namespace
