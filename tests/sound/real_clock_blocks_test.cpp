// Blocks played back to back on the host's clock: the card's interrupt is served at the
// block's end, and the next block starts right after it, whether the program waits
// on the flag alone or also looks at the keyboard (as the playback does).
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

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

}  // namespace

TEST(RealClockBlocks, TheInterruptIsServedAtTheBlocksEndAndTheNextStartsRightAfter) {
  struct Case {
    const char* loop;
    bool looks_at_keyboard;
  };
  const Case cases[] = {{"the loop reads the flag alone", false}, {"the loop also looks at the keyboard", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    MachineConfig config;
    config.real_time = true;
    Machine m(config);
    MachineScope scope(m);
    QuietKeyboard keyboard;
    m.set_front_end(&keyboard);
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
    std::printf("%s: the interrupt %.1f us after the block's end (median), %.1f us (the 11th of 12); "
                "the next block %.1f us after it (median), %.1f us (the 10th of 11)\n",
                c.loop, double(late[6]) / 1e3, double(late[10]) / 1e3, double(gap[5]) / 1e3, double(gap[9]) / 1e3);
    EXPECT_GE(late.front(), 0);  // never before its time
    // Within 50 us; one block of twelve may meet a host that stalls for longer.
    EXPECT_LE(late[10], int64_t(50 * TICKS_PER_US));
    EXPECT_LE(gap[9], int64_t(50 * TICKS_PER_US));
    m.set_front_end(nullptr);
    machine = nullptr;
  }
}
