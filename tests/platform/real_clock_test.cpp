// The machine on the host's clock: a wait ends on the moment it waits for (a retrace,
// a key), however late the host wakes it, and it sleeps while it waits.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/machine.h"
#include "platform/vga.h"
#include "support/primitives.h"

namespace {

int64_t host_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t thread_cpu_ns() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void busy_for_ns(int64_t ns) {
  const int64_t end = host_ns() + ns;
  while (host_ns() < end) {
  }
}

// A host that wakes the machine up to `late_ns` after the time it asked for, as a
// loaded one, or one that sleeps in whole milliseconds, does. A key it is given to type comes
// at its own host time.
class SleepyHost : public FrontEnd {
 public:
  explicit SleepyHost(int64_t late_ns) : late_ns_(late_ns) {}
  void pump(Machine& m) override {
    if (key_at_ && host_ns() >= key_at_) {
      key_at_ = 0;
      m.type_key(Key{0x50, 0});
    }
  }
  void sleep(long long ns) override {
    ++sleeps;
    if (key_at_) ns = std::clamp<long long>(key_at_ - host_ns(), 0, ns);
    seed_ = seed_ * 1103515245u + 12345u;
    FrontEnd::sleep(ns + (late_ns_ ? int64_t(seed_ >> 8) % late_ns_ : 0));
  }
  void key_in(int64_t ns) { key_at_ = host_ns() + ns; }
  long sleeps = 0;

 private:
  int64_t late_ns_;
  int64_t key_at_ = 0;
  uint32_t seed_ = 1;
};

// Machine time: frame k's retrace begins at frame_start(k).
uint64_t frame_of(Ticks t) { return frame_at(t); }

}  // namespace

TEST(RealClock, RetraceWaitEndsOnTheNextRetraceHoweverLateTheHostWakes) {
  struct Case {
    const char* host;
    int64_t late_ns;
  };
  const Case cases[] = {{"wakes on time", 0}, {"wakes up to 1 ms late", 1'000'000}, {"wakes up to 3 ms late", 3'000'000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    MachineConfig config;
    config.real_time = true;
    Machine m(config);
    MachineScope scope(m);
    SleepyHost host(c.late_ns);
    m.set_front_end(&host);
    uint32_t seed = 12345;
    int missed = 0, outside = 0;
    for (int i = 0; i < 30; ++i) {
      // Some work of the program's between two frames, up to most of a frame.
      seed = seed * 1103515245u + 12345u;
      busy_for_ns(int64_t(seed >> 16) % 12'000'000);
      const Ticks before = m.now();
      wait_retrace();
      const Ticks after = m.now();
      // The first retrace that begins after the call, seen within it.
      if (frame_of(after) != frame_of(before) + 1) ++missed;
      if (after - frame_start(frame_of(after)) >= Vga::RETRACE_TICKS) ++outside;
    }
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(host.sleeps, 0);  // it did sleep on the host
    m.set_front_end(nullptr);
  }
}

TEST(RealClock, RetraceWaitsKeepTheHostsPaceAndRunAtMostAFrameAhead) {
  const int64_t start = host_ns();
  MachineConfig config;
  config.real_time = true;
  Machine m(config);
  MachineScope scope(m);
  SleepyHost host(0);
  m.set_front_end(&host);
  Ticks furthest_ahead = 0;
  for (int i = 0; i < 70; ++i) {
    wait_retrace();
    const int64_t host_elapsed = host_ns() - start;
    if (int64_t(m.now()) > host_elapsed) furthest_ahead = std::max(furthest_ahead, Ticks(int64_t(m.now()) - host_elapsed));
  }
  const int64_t elapsed = host_ns() - start;
  // Seventy frames: a second of the host's, less the frame the machine may be ahead.
  EXPECT_GE(elapsed, int64_t(frame_start(70) - Machine::LEAD_TICKS));
  EXPECT_LE(furthest_ahead, Machine::LEAD_TICKS);
  EXPECT_GE(m.frames(), 69u);
  m.set_front_end(nullptr);
}

TEST(RealClock, RetraceWaitSleepsWhileAKeyWaitsInTheBuffer) {
  MachineConfig config;
  config.real_time = true;
  Machine m(config);
  MachineScope scope(m);
  SleepyHost host(0);
  m.set_front_end(&host);
  m.type_key(Key{0x1C, '\r'});  // typed ahead, not read yet
  const int64_t wall0 = host_ns(), cpu0 = thread_cpu_ns();
  for (int i = 0; i < 20; ++i) wait_retrace();
  const int64_t wall = host_ns() - wall0, cpu = thread_cpu_ns() - cpu0;
  std::printf("20 retrace waits with a key waiting: %.1f ms, %.1f ms of CPU\n", double(wall) / 1e6, double(cpu) / 1e6);
  EXPECT_GT(wall, int64_t(frame_start(18)));
  EXPECT_LT(cpu, wall / 4);  // it sleeps: a spinning wait takes the whole time
  EXPECT_FALSE(m.keyboard().empty());
  m.set_front_end(nullptr);
}

TEST(RealClock, AfterAKeyTheRetraceWaitGoesOnAtOnce) {
  // The machine has waited for the host (a key): the next retrace is within the frame
  // it may run ahead, so the program draws at once instead of up to a frame later.
  MachineConfig config;
  config.real_time = true;
  Machine m(config);
  MachineScope scope(m);
  SleepyHost host(0);
  m.set_front_end(&host);
  std::vector<int64_t> waited;
  uint32_t seed = 99;
  for (int i = 0; i < 9; ++i) {
    seed = seed * 1103515245u + 12345u;
    host.key_in(20'000'000 + int64_t(seed >> 16) % 15'000'000);
    read_key();
    const int64_t t0 = host_ns();
    wait_retrace();
    waited.push_back(host_ns() - t0);
  }
  std::sort(waited.begin(), waited.end());
  std::printf("retrace wait after a key: median %.3f ms, longest %.3f ms\n", double(waited[4]) / 1e6,
              double(waited.back()) / 1e6);
  EXPECT_LT(waited[4], 2'000'000);
  m.set_front_end(nullptr);
}

TEST(RealClock, TheRunEndsWhenTheHostHasReachedTheMachinesTime) {
  MachineConfig config;
  config.real_time = true;
  const int64_t start = host_ns();
  Machine m(config);
  MachineScope scope(m);
  delay(5);  // within the frame the machine may run ahead: no sleep
  m.wait_for_host();
  EXPECT_GE(host_ns() - start, 5'000'000);
}
