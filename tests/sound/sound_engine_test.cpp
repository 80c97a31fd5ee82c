// The playback engine against the machine's card and ports: what the card plays of
// one block, the order of the controller's and the DSP's bytes, the handler's vector
// and mask bit, the DSP's reset and the bounds on every wait for the card.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "sound/sound_config.h"
#include "sound/sound_engine.h"
#include "tests/sound/sound_fixture.h"

namespace {

// The card's output back as runs: each output value in turn (silence included once the
// block has begun) as an 8-bit sample, and for how many output samples it lasted.
struct OutputRun {
  uint8_t sample;
  size_t length;
};
std::vector<OutputRun> runs_of(const std::vector<int16_t>& audio) {
  std::vector<OutputRun> runs;
  size_t n = 0;
  while (n < audio.size() && audio[n] == 0) ++n;  // before the block: the DAC at rest
  for (; n < audio.size(); ++n) {
    const uint8_t sample = uint8_t(audio[n] / 256 + 128);
    if (runs.empty() || runs.back().sample != sample) runs.push_back({sample, 0});
    ++runs.back().length;
  }
  return runs;
}

// What the card plays after play_block: the block's own bytes, read through the DMA
// channel from the buffer's physical address, each for the period its time constant
// gives, and the block's end when the last of them is due. The rest of the buffer's
// page holds a sample the block never does, so a wrong address, page or byte order
// (or a flip-flop left as another program left it) plays other samples; a wrong
// count, mode or mask stalls the card or ends the block early or late, and a wrong
// rate stretches it.
TEST(SoundEngine, PlayBlockPlaysTheBlockAtItsRate) {
  constexpr uint8_t BACKDROP = 0x7F;  // a value the ramp never holds
  struct Case {
    int16_t channel;
    FarPtr buffer;
    uint16_t length;
    uint32_t rate;
    uint8_t time_constant;
    uint32_t period_us;  // of one sample: 256 - the time constant
  } cases[] = {
      // Channel 1, the buffer 1234h:5678h (physical 179B8h: page 01h), 4096 bytes, 11025 Hz.
      {1, {0x1234, 0x5678}, 4096, 11025, 166, 90},
      // Channel 3, 22050 Hz.
      {3, {0x2000, 0x0010}, 100, 22050, 211, 45},
      // Channel 0 at 8000 Hz, a block of one sample.
      {0, {0x3000, 0}, 1, 8000, 131, 125},
      // Channel 2, the block at the top of its page.
      {2, {0x9000, 0xFFF0}, 2, 8000, 131, 125},
      // A segment and an offset whose sum carries into the page: 1FFFh:0020h is 20010h.
      {1, {0x1FFF, 0x0020}, 300, 11025, 166, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("channel " + std::to_string(c.channel) + ", " + std::to_string(c.length) + " samples at " +
                 std::to_string(c.rate) + " Hz");
    MachineConfig config;
    config.sound_dma = c.channel;
    Machine m(config);
    MachineScope s(m);
    std::vector<int16_t> audio;
    m.audio().add_sink([&](const int16_t* p, size_t n) { audio.insert(audio.end(), p, p + n); });
    reset_sound_config();
    sound_config.dma_channel = c.channel;
    const uint32_t physical = linear_address(c.buffer);
    std::memset(m.memory().at(physical & 0xF0000), BACKDROP, 0x10000);
    const std::string block = ramp(c.length);
    std::memcpy(far_bytes(c.buffer), block.data(), block.size());
    ASSERT_EQ(dsp_reset(), 1);
    speaker_on();
    // Another program's single byte to another channel's address leaves the controller's
    // byte flip-flop on the high byte.
    m.port_write(uint16_t((c.channel + 1) % 4 * 2), 0x00);

    const Ticks start = m.now();
    EXPECT_EQ(play_block(c.buffer, c.length, c.rate), 1);
    const Ticks started = m.now();  // the block began between these two
    const Ticks playing = Ticks(c.length) * c.period_us * TICKS_PER_US;
    ASSERT_LT(started - start, Ticks(c.period_us) * TICKS_PER_US) << "the DSP's bytes take less than a sample";
    EXPECT_EQ(m.sound_blaster()->time_constant(), c.time_constant);
    // The block ends when its last sample is due, not before and not after.
    m.advance(start + playing - 1 - m.now());
    EXPECT_EQ(m.sound_blaster()->blocks_played(), 0u);
    m.advance(started + playing - m.now());
    EXPECT_EQ(m.sound_blaster()->blocks_played(), 1u);
    EXPECT_EQ(m.sound_blaster()->samples_played(), c.length);
    EXPECT_TRUE(m.dma().terminal_count(c.channel)) << "the channel's count ends with the block";
    m.advance(20 * TICKS_PER_MS);  // and nothing plays after it
    m.audio().render_until(m.now());

    // Every sample of the block in order and nothing else; the DAC keeps the last one.
    const std::vector<OutputRun> runs = runs_of(audio);
    std::string played;
    for (const OutputRun& r : runs) played += char(r.sample);
    EXPECT_TRUE(same_samples(played, block));
    // Each sample but the held last one lasts its period at the output's 44,100 Hz.
    const double per_sample = c.period_us * 44100 / 1e6;
    double through_last = 0;
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
      EXPECT_NEAR(double(runs[i].length), per_sample, 1.0) << "sample " << i;
      through_last += double(runs[i].length);
    }
    if (runs.size() == block.size()) {
      EXPECT_NEAR(through_last, per_sample * double(c.length - 1), 1.0) << "the block's first to its last sample";
    }
  }
}

// The controller's bytes go out before the DSP's and with interrupts held back (its
// flip-flop sequence must not be interleaved with other port accesses); the DSP's
// bytes, and what follows, with interrupts enabled.
TEST(SoundEngine, TheControllerIsProgrammedFirstWithInterruptsHeldBack) {
  for (int16_t channel : {int16_t(0), int16_t(1), int16_t(2), int16_t(3)}) {
    SCOPED_TRACE(channel);
    Machine m;
    MachineScope s(m);
    PortRecorder rec(m);
    reset_sound_config();
    sound_config.dma_channel = channel;
    EXPECT_EQ(play_block(MK_FP(0x2000, 0x0010), 100, 22050), 1);
    size_t controller = 0, dsp = 0;
    for (const PortRecorder::Write& w : rec.writes) {
      const bool to_dsp = w.port >= 0x220;
      EXPECT_EQ(w.interrupts, to_dsp) << describe({w});
      if (!to_dsp) {
        EXPECT_EQ(dsp, 0u) << "a controller byte after the DSP's: " << describe(rec.writes);
      }
      ++(to_dsp ? dsp : controller);
    }
    EXPECT_GT(controller, 0u);
    EXPECT_GT(dsp, 0u);
    EXPECT_TRUE(m.interrupts_enabled());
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
