// The SDL audio sink against SDL's disk driver, which writes what the device plays and
// keeps its own clock: a sleep of SDL_DISKAUDIODELAY ms per period of 1,024 samples
// (23.2 ms), so 22 runs the device about 5 % fast and 24 about 3 % slow. A square wave
// is rendered at the host's real pace, in the portions of the machine's frames, and what
// the device played must be the wave whole: no silence once it started, no half period
// lost, none cut short or stretched beyond the sink's small pace changes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/frontends/sdl_audio.h"
#include "platform/machine.h"
#include "tests/platform/test_support.h"

#ifdef ZEB_TEST_WINDOW
namespace {

constexpr uint64_t HALF_PERIOD = 50;  // a 441 Hz square wave
constexpr int16_t LEVEL = 8000;

struct Heard {
  size_t silent_inside = 0;  // zero samples between the first and the last sound
  uint64_t half_periods = 0;
  uint64_t shortest = 0, longest = 0;  // of the half periods but the first and the last
};

Heard heard_from_raw(const std::string& raw) {
  Heard h;
  size_t first = 0, end = raw.size() / 2;
  auto at = [&](size_t i) { return int16_t(uint16_t(uint8_t(raw[2 * i])) | uint16_t(uint8_t(raw[2 * i + 1])) << 8); };
  while (first < end && at(first) == 0) ++first;
  while (end > first && at(end - 1) == 0) --end;
  std::vector<uint64_t> runs;
  int16_t last = 0;
  for (size_t i = first; i < end; ++i) {
    const int16_t s = at(i);
    if (s == 0) {
      ++h.silent_inside;
      continue;
    }
    if (s != last) runs.push_back(0);
    ++runs.back();
    last = s;
  }
  h.half_periods = runs.size();
  if (runs.size() > 2) {
    h.shortest = h.longest = runs[1];
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
      h.shortest = std::min(h.shortest, runs[i]);
      h.longest = std::max(h.longest, runs[i]);
    }
  }
  return h;
}

struct DeviceClock {
  const char* delay_ms;  // SDL_DISKAUDIODELAY; nullptr: the driver's own (23 ms)
  int seconds;
};

void PrintTo(const DeviceClock& c, std::ostream* os) {
  *os << (c.delay_ms ? c.delay_ms : "the driver's own") << " ms a period, " << c.seconds << " s";
}
std::string clock_name(const testing::TestParamInfo<DeviceClock>& info) {
  return info.param.delay_ms ? std::string("Delay") + info.param.delay_ms + "ms" : std::string("DriversOwnDelay");
}

class ToneThroughDiskDevice : public testing::TestWithParam<DeviceClock> {
 protected:
  void play() {
    const DeviceClock c = GetParam();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", dir.file("device.raw").c_str(), 1);
    if (c.delay_ms) ::setenv("SDL_DISKAUDIODELAY", c.delay_ms, 1);
    else ::unsetenv("SDL_DISKAUDIODELAY");
    Machine m;
    uint64_t rendered = 0;
    double device_pace = 0;
    {
      SdlAudioSink sink;
      ASSERT_TRUE(sink.open(m)) << "SDL's disk audio driver did not open";
      m.audio().add_source([](uint64_t first, size_t count, int32_t* mix) {
        for (size_t i = 0; i < count; ++i) mix[i] += ((first + i) / HALF_PERIOD) & 1 ? -LEVEL : LEVEL;
      });
      const auto start = std::chrono::steady_clock::now();
      const Ticks end = Ticks(c.seconds) * TICKS_PER_SECOND;
      for (Ticks now = 0; now < end;) {
        std::this_thread::sleep_for(std::chrono::microseconds(1'000'000 / 70));
        now = std::min<Ticks>(end, Ticks(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             std::chrono::steady_clock::now() - start)
                                             .count()));
        m.audio().render_until(now);
      }
      rendered = m.audio().rendered();
      sink.drain(2000);
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      device_pace = double(read_file(dir.file("device.raw")).size() / 2) / (took * AudioOut::RATE_HZ);
      EXPECT_EQ(sink.underruns(), 0u);
      EXPECT_EQ(sink.skipped(), 0u);
      EXPECT_EQ(sink.overflowed(), 0u);
    }
    const Heard h = heard_from_raw(read_file(dir.file("device.raw")));
    std::printf("%d s at a device pace of %.4f: half periods of %llu to %llu samples\n", c.seconds, device_pace,
                (unsigned long long)h.shortest, (unsigned long long)h.longest);
    EXPECT_EQ(h.silent_inside, 0u) << "the device ran dry";
    EXPECT_EQ(h.half_periods, (rendered + HALF_PERIOD - 1) / HALF_PERIOD) << "samples were lost";
    // No faster or slower than the sink's largest pace change: 47 to 54 samples.
    EXPECT_GE(h.shortest, uint64_t(std::floor(HALF_PERIOD / (1 + SdlAudioSink::MAX_PACE_CHANGE))));
    EXPECT_LE(h.longest, uint64_t(std::ceil(HALF_PERIOD / (1 - SdlAudioSink::MAX_PACE_CHANGE))));
  }
  TempDir dir;
};

TEST_P(ToneThroughDiskDevice, PlaysWholeOnADeviceThatRunsFastOrSlow) { play(); }
INSTANTIATE_TEST_SUITE_P(Clocks, ToneThroughDiskDevice,
                         testing::Values(DeviceClock{"22", 10}, DeviceClock{"24", 10}), clock_name);

// A minute at the driver's own pace and at both ends; not in the default suite
// (`ctest --preset measured`).
class ToneThroughDiskDeviceMeasured : public ToneThroughDiskDevice {};
TEST_P(ToneThroughDiskDeviceMeasured, PlaysAMinuteWithoutADropout) { play(); }
INSTANTIATE_TEST_SUITE_P(Clocks, ToneThroughDiskDeviceMeasured,
                         testing::Values(DeviceClock{nullptr, 60}, DeviceClock{"22", 60}, DeviceClock{"24", 60}),
                         clock_name);

}  // namespace
#endif
