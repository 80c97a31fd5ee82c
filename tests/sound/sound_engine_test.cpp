// The playback engine against the machine's ports and vectors: the port sequences of
// one block, the handler's vector and mask bit, the DSP's reset and the bounds on
// every wait for the card.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "sound/sound_config.h"
#include "sound/sound_engine.h"
#include "tests/sound/sound_fixture.h"

namespace {

using W = PortRecorder::Write;

TEST(SoundEngine, PlayBlockWritesThePortSequence) {
  struct Case {
    int16_t channel;
    FarPtr buffer;
    uint16_t length;
    uint32_t rate;
    std::vector<W> expected;
  } cases[] = {
      // Channel 1, the buffer 1234h:5678h (physical 179B8h: page 01h), 4096 bytes, 11025 Hz.
      {1, {0x1234, 0x5678}, 4096, 11025,
       {{0x0A, 0x05}, {0x0C, 0}, {0x0B, 0x49}, {0x02, 0xB8}, {0x02, 0x79}, {0x83, 0x01}, {0x03, 0xFF}, {0x03, 0x0F},
        {0x0A, 0x01}, {0x22C, 0x40}, {0x22C, 166}, {0x22C, 0x14}, {0x22C, 0xFF}, {0x22C, 0x0F}}},
      // Channel 3, 22050 Hz.
      {3, {0x2000, 0x0010}, 100, 22050,
       {{0x0A, 0x07}, {0x0C, 0}, {0x0B, 0x4B}, {0x06, 0x10}, {0x06, 0x00}, {0x82, 0x02}, {0x07, 99}, {0x07, 0},
        {0x0A, 0x03}, {0x22C, 0x40}, {0x22C, 211}, {0x22C, 0x14}, {0x22C, 99}, {0x22C, 0}}},
      // Channel 0 at 8000 Hz; channel 2's ports.
      {0, {0x3000, 0}, 1, 8000,
       {{0x0A, 0x04}, {0x0C, 0}, {0x0B, 0x48}, {0x00, 0x00}, {0x00, 0x00}, {0x87, 0x03}, {0x01, 0}, {0x01, 0},
        {0x0A, 0x00}, {0x22C, 0x40}, {0x22C, 131}, {0x22C, 0x14}, {0x22C, 0}, {0x22C, 0}}},
      {2, {0x9000, 0xFFF0}, 2, 8000,
       {{0x0A, 0x06}, {0x0C, 0}, {0x0B, 0x4A}, {0x04, 0xF0}, {0x04, 0xFF}, {0x81, 0x09}, {0x05, 1}, {0x05, 0},
        {0x0A, 0x02}, {0x22C, 0x40}, {0x22C, 131}, {0x22C, 0x14}, {0x22C, 1}, {0x22C, 0}}},
  };
  for (const Case& c : cases) {
    Machine m;
    MachineScope s(m);
    PortRecorder rec(m);
    reset_sound_config();
    sound_config.dma_channel = c.channel;
    EXPECT_EQ(play_block(c.buffer, c.length, c.rate), 1);
    EXPECT_EQ(rec.writes, c.expected) << "channel " << c.channel << ": " << describe(rec.writes);
    // The controller's sequence runs with interrupts held back; the DSP's bytes do not.
    for (size_t i = 0; i < rec.writes.size(); ++i) EXPECT_EQ(rec.writes[i].interrupts, i >= 9) << i;
  }
}

TEST(SoundEngine, TimeConstantsStayWithinTheFormula) {
  struct Case {
    uint32_t rate;
    uint8_t time_constant;
  } cases[] = {{11025, 166}, {22050, 211}, {8000, 131}, {44100, 234}, {32768, 226}, {48000, 236},
               {65536, 241}, {1'000'000, 255}, {5'000'000, 255}, {3906, 0}, {1000, 0}, {1, 0}};
  for (const Case& c : cases) EXPECT_EQ(time_constant_for(c.rate), c.time_constant) << c.rate;
}

TEST(SoundEngine, RateZeroStartsNothing) {
  Machine m;
  MachineScope s(m);
  PortRecorder rec(m);
  reset_sound_config();
  EXPECT_EQ(play_block(MK_FP(0x2000, 0), 100, 0), 0);
  EXPECT_TRUE(rec.writes.empty());
}

TEST(SoundEngine, InstallTakesVectorAndMaskBitOfIrqFiveAndRemoveGivesTheVectorBack) {
  Machine m;
  MachineScope s(m);
  PortRecorder rec(m);
  reset_sound_config();
  rec.mask = 0xBA;
  const InterruptHandler before = getvect(0x0D);
  install_sound_isr();
  EXPECT_EQ(getvect(0x0D), &sound_isr);
  ASSERT_EQ(rec.writes.size(), 1u);
  EXPECT_EQ(rec.writes[0].port, 0x21);
  EXPECT_EQ(rec.writes[0].value, 0x9A);  // bit 5 cleared, no other bit changed
  remove_sound_isr();
  EXPECT_EQ(getvect(0x0D), before);
  EXPECT_EQ(rec.writes.size(), 1u);  // the mask is left as it is
  // IRQ 7 uses vector 0Fh; an IRQ of the second controller takes no vector at all.
  sound_config.irq = 7;
  install_sound_isr();
  EXPECT_EQ(getvect(0x0F), &sound_isr);
  remove_sound_isr();
  sound_config.irq = 10;
  const InterruptHandler bios_video = getvect(0x12);
  install_sound_isr();
  EXPECT_EQ(getvect(0x12), bios_video);
}

TEST(SoundEngine, ResetAnswersOnTheCardsPortAndFailsElsewhereAfterTwentyMs) {
  Machine m;
  MachineScope s(m);
  reset_sound_config();
  Ticks start = m.now();
  EXPECT_EQ(dsp_reset(), 1);
  EXPECT_GE(m.now() - start, 20 * TICKS_PER_MS);
  sound_config.base_port = 0x240;
  start = m.now();
  EXPECT_EQ(dsp_reset(), 0);
  EXPECT_LT(m.now() - start, 21 * TICKS_PER_MS);
}

TEST(SoundEngine, DspWriteGivesUpOnAPortWithNothingThere) {
  Machine m;
  MachineScope s(m);
  reset_sound_config();
  sound_config.base_port = 0x280;
  const Ticks start = m.now();
  EXPECT_EQ(dsp_write(0xD1), 0);
  EXPECT_GE(m.now() - start, 50 * TICKS_PER_MS);
  EXPECT_LE(m.now() - start, 130 * TICKS_PER_MS);
  sound_config.base_port = 0x220;
  EXPECT_EQ(dsp_write(0xD1), 1);
  EXPECT_TRUE(m.sound_blaster()->speaker());
}

TEST(SoundEngine, BlockInterruptSetsBlockDoneAndAWrongIrqEndsInTheBoundedWait) {
  for (int16_t irq : {int16_t(5), int16_t(7)}) {  // the card is on 5
    Machine m;
    MachineScope s(m);
    reset_sound_config();
    sound_config.irq = irq;
    const FarPtr buffer = dma_alloc(4096);
    install_sound_isr();
    ASSERT_EQ(dsp_reset(), 1);
    speaker_on();
    block_done = 0;
    const Ticks start = m.now();
    ASSERT_EQ(play_block(buffer, 4096, 11025), 1);
    const uint16_t done = wait_block_done(block_wait_limit(4096, 11025));
    const Ticks waited = m.now() - start;
    if (irq == 5) {
      EXPECT_EQ(done, 1);
      EXPECT_GE(waited, 4096 * 90 * TICKS_PER_US);
      EXPECT_LT(waited, 4096 * 90 * TICKS_PER_US + TICKS_PER_MS);
    } else {
      EXPECT_EQ(done, 0);
      // A little more than the block's 369 ms.
      EXPECT_GT(waited, 4096 * 90 * TICKS_PER_US + 50 * TICKS_PER_MS);
      EXPECT_LT(waited, 4096 * 90 * TICKS_PER_US + 250 * TICKS_PER_MS);
    }
    speaker_off();
    remove_sound_isr();
    farfree(buffer);
  }
}

}  // namespace
