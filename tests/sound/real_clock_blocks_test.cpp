// Blocks played back to back on the host's clock: the card's interrupt is served at the
// block's end, and the next block starts right after it, whether the program waits
// on the flag alone or also looks at the keyboard (as the playback does), with each
// front end that runs on the host's clock.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/frontends/terminal.h"
#include "platform/frontends/window.h"
#include "platform/machine.h"
#include "sound/sound_config.h"
#include "sound/sound_engine.h"

namespace {

Machine* machine = nullptr;
std::vector<Ticks> served_at;

void timed_isr() {
  served_at.push_back(machine->now());
  sound_isr();
}

// Someone at the keyboard who types nothing.
struct QuietKeyboard : FrontEnd {};

// A pseudo-terminal for the terminal front end; nobody types on it.
struct QuietTerminal {
  int master = posix_openpt(O_RDWR | O_NOCTTY), slave = -1;
  QuietTerminal() {
    grantpt(master);
    unlockpt(master);
    slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~QuietTerminal() {
    ::close(slave);
    ::close(master);
  }
};

// The next block starts after the program's own code between the interrupt and the
// DSP's last byte, which the sanitizers make several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr Ticks PROGRAM_TICKS = 250 * TICKS_PER_US;
#else
constexpr Ticks PROGRAM_TICKS = 50 * TICKS_PER_US;
#endif

}  // namespace

TEST(RealClockBlocks, TheInterruptIsServedAtTheBlocksEndAndTheNextStartsRightAfter) {
  struct Case {
    const char* loop;
    bool looks_at_keyboard;
  };
  const Case loops[] = {{"the loop reads the flag alone", false}, {"the loop also looks at the keyboard", true}};
  // SDL's own video driver that shows nothing: the window's waits without an X server.
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  QuietTerminal pty;
  TerminalFrontEnd terminal(pty.slave, pty.slave);
  ASSERT_TRUE(terminal.start());
  WindowFrontEnd window("blocks");
  QuietKeyboard keyboard;
  struct Shown {
    const char* name;
    FrontEnd* front_end;
  };
  std::vector<Shown> front_ends = {{"no front end", &keyboard}, {"the terminal", &terminal}};
  if (window.start()) front_ends.push_back({"the window", &window});
  for (const Shown& shown : front_ends) {
    for (const Case& c : loops) {
      SCOPED_TRACE(std::string(shown.name) + ", " + c.loop);
      MachineConfig config;
      config.real_time = true;
      Machine m(config);
      MachineScope scope(m);
      m.set_front_end(shown.front_end);
      reset_sound_config();
      machine = &m;
      served_at.clear();
      ASSERT_EQ(dsp_reset(), 1);
      ASSERT_EQ(speaker_on(), 1);
      install_sound_isr();
      setvect(uint8_t(sound_config.irq + 8), timed_isr);
      const FarPtr buffer = dma_alloc(512);
      std::memset(far_bytes(buffer), 0x90, 512);
      constexpr uint16_t SAMPLES = 441;
      constexpr uint32_t RATE = 22050;
      const Ticks period = Ticks(256 - time_constant_for(RATE)) * TICKS_PER_US;
      std::vector<Ticks> ends;
      std::vector<int64_t> late, gap;
      for (int block = 0; block < 12; ++block) {
        block_done = 0;
        ASSERT_EQ(play_block(buffer, SAMPLES, RATE), 1);
        const Ticks end = m.sound_blaster()->block_end();
        ASSERT_GT(end, 0u);
        if (!ends.empty()) gap.push_back(int64_t(end - SAMPLES * period) - int64_t(ends.back()));
        ends.push_back(end);
        while (block_done != 1)
          if (c.looks_at_keyboard) kbhit();
        late.push_back(int64_t(served_at.back()) - int64_t(ends.back()));
      }
      remove_sound_isr();
      std::sort(late.begin(), late.end());
      std::sort(gap.begin(), gap.end());
      std::printf("%s, %s: the interrupt %.1f us after the block's end (median), %.1f us (the 11th of 12); "
                  "the next block %.1f us after it (median), %.1f us (the 10th of 11)\n",
                  shown.name, c.loop, double(late[6]) / 1e3, double(late[10]) / 1e3, double(gap[5]) / 1e3,
                  double(gap[9]) / 1e3);
      EXPECT_GE(late.front(), 0);  // never before its time
      // Within 50 us; one block of twelve may meet a host that stalls for longer.
      EXPECT_LE(late[10], int64_t(50 * TICKS_PER_US));
      // The program's own code: the median within its time, and all but one of eleven
      // within twice that, room for a host that is busy with more than this test.
      EXPECT_LE(gap[5], int64_t(PROGRAM_TICKS));
      EXPECT_LE(gap[9], int64_t(2 * PROGRAM_TICKS));
      m.set_front_end(nullptr);
      machine = nullptr;
    }
  }
  Machine m;
  terminal.finish(m, 0, "");
}
