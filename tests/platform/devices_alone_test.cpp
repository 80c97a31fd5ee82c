// Devices built alone, without a machine: each gets a clock, lines, a DMA channel,
// memory and an audio output of the test's own, and answers through a port bus.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/audio_out.h"
#include "platform/clock.h"
#include "platform/dma_channel.h"
#include "platform/irq_line.h"
#include "platform/port_bus.h"
#include "platform/sound_blaster.h"
#include "platform/vga.h"

namespace {

// Time that passes only when the test says so, serving events on the way.
class TestClock final : public Clock {
 public:
  Ticks now() override { return now_; }
  Scheduler::EventId schedule(Ticks deadline, Scheduler::Callback callback) override {
    return events_.schedule(deadline, std::move(callback));
  }
  void cancel(Scheduler::EventId id) override { events_.cancel(id); }
  void run_until(Ticks t) {
    while (events_.next_deadline() <= t) {
      now_ = events_.next_deadline();
      events_.run_one(now_);
    }
    now_ = t;
  }
  Ticks next_event() const { return events_.next_deadline(); }

 private:
  Scheduler events_;
  Ticks now_ = 0;
};

class TestLine final : public IrqLine {
 public:
  void raise() override {
    up = true;
    ++raises;
  }
  void lower() override { up = false; }
  bool up = false;
  int raises = 0;
};

// Gives the bytes of `data` in order, as many as there are.
class TestChannel final : public DmaChannel {
 public:
  explicit TestChannel(std::vector<uint8_t> data) : data_(std::move(data)) {}
  size_t fetch(uint8_t* out, size_t max) override {
    size_t n = 0;
    while (n < max && given_ < data_.size()) out[n++] = data_[given_++];
    return n;
  }
  size_t given() const { return given_; }

 private:
  std::vector<uint8_t> data_;
  size_t given_ = 0;
};

constexpr uint16_t BASE = 0x240;

struct Card {
  explicit Card(std::vector<uint8_t> dma_bytes) : channel(std::move(dma_bytes)) {
    audio.add_sink([this](const int16_t* s, size_t n) { heard.insert(heard.end(), s, s + n); });
    for (uint16_t r : SoundBlaster::REGISTERS) bus.attach(uint16_t(BASE + r), uint16_t(BASE + r), &dsp);
  }
  void command(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) bus.write(BASE + 0xC, b);
  }
  // The level heard in the middle of the kth sample of a block that started at `start`.
  int16_t heard_in_sample(Ticks start, Ticks period, uint64_t k) const {
    return heard.at(size_t(AudioOut::samples_before(start + k * period + period / 2)));
  }

  TestClock clock;
  TestLine line;
  TestChannel channel;
  AudioOut audio;
  std::vector<int16_t> heard;
  SoundBlaster dsp{{BASE, 7, 3}, clock, channel, line, audio};
  PortBus bus;
};

// A change at time t reaches exactly the samples whose time is t or later: a sample
// whose moment has passed keeps the level it had then, however close the change.
TEST(AudioOutAlone, AChangeReachesOnlyTheSamplesAtOrAfterIt) {
  const uint64_t n = 3;  // its time, 68,027.2 ns, is rounded down to a whole tick
  const Ticks at = AudioOut::sample_time(n);
  struct Case {
    Ticks change;
    uint64_t first_changed;  // the first sample that has the new level
  };
  for (const Case& c : {Case{at - 1, n}, Case{at, n}, Case{at + 1, n + 1}, Case{AudioOut::sample_time(n + 1) - 1, n + 1},
                        Case{AudioOut::sample_time(n + 1), n + 1}, Case{AudioOut::sample_time(n + 1) + 1, n + 2}}) {
    AudioOut audio;
    int32_t level = 100;
    std::vector<int16_t> heard;
    audio.add_source([&](uint64_t, size_t count, int32_t* mix) {
      for (size_t i = 0; i < count; ++i) mix[i] += level;
    });
    audio.add_sink([&](const int16_t* s, size_t k) { heard.insert(heard.end(), s, s + k); });
    audio.render_until(c.change);  // what a device does just before it changes
    level = -100;
    audio.render_until(AudioOut::sample_time(n + 8));
    ASSERT_GE(heard.size(), n + 4) << c.change;
    for (uint64_t k = 0; k < n + 4; ++k) EXPECT_EQ(heard[k], k < c.first_changed ? 100 : -100) << c.change << " " << k;
  }
}

// Reset, speaker on, 10,000 samples a second, one block of eight: the bytes come
// through the channel, sound on the audio output, and the line rises once at the end.
TEST(SoundBlasterAlone, PlaysABlockFromItsChannelAndRaisesItsLineAtTheEnd) {
  const std::vector<uint8_t> bytes = {0x80, 0xC0, 0xFF, 0x40, 0x00, 0x90, 0x70, 0x81};
  Card card(bytes);
  card.bus.write(BASE + 6, 1);
  card.bus.write(BASE + 6, 0);
  EXPECT_EQ(card.bus.read(BASE + 0xE) & 0x80, 0);  // the answer takes a few microseconds
  card.clock.run_until(SoundBlaster::RESET_ANSWER_TICKS);
  EXPECT_EQ(card.bus.read(BASE + 0xE) & 0x80, 0x80);
  EXPECT_EQ(card.bus.read(BASE + 0xA), SoundBlaster::RESET_ANSWER);

  card.clock.run_until(TICKS_PER_MS);
  card.command({0xD1, 0x40, 156, 0x14, uint8_t(bytes.size() - 1), 0});
  const Ticks start = TICKS_PER_MS, period = 100 * TICKS_PER_US;
  const Ticks end = start + bytes.size() * period;
  EXPECT_TRUE(card.dsp.playing());
  EXPECT_EQ(card.clock.next_event(), end);

  card.clock.run_until(end - 1);
  EXPECT_EQ(card.line.raises, 0);
  card.clock.run_until(end);
  EXPECT_EQ(card.line.raises, 1);
  EXPECT_TRUE(card.line.up);
  EXPECT_FALSE(card.dsp.playing());
  EXPECT_EQ(card.dsp.blocks_played(), 1u);
  EXPECT_EQ(card.channel.given(), bytes.size());
  card.bus.read(BASE + 0xE);  // the program acknowledges: the line goes down
  EXPECT_FALSE(card.line.up);

  card.audio.render_until(end + period);
  EXPECT_EQ(card.heard.at(size_t(AudioOut::samples_before(start)) - 1), 0);  // silence before it
  for (uint64_t k = 0; k < bytes.size(); ++k)
    EXPECT_EQ(card.heard_in_sample(start, period, k), (int(bytes[k]) - 128) * 256) << k;
  EXPECT_EQ(card.heard.back(), (int(bytes.back()) - 128) * 256);  // the DAC holds its last level
}

// A channel that runs dry in the middle of a block stalls the DSP: the last byte it
// got is held and no interrupt ever comes.
TEST(SoundBlasterAlone, AChannelThatRunsDryStallsTheBlockWithoutAnInterrupt) {
  Card card({0xC0, 0x40, 0xE0});
  card.command({0xD1, 0x40, 156, 0x14, 7, 0});
  const Ticks period = 100 * TICKS_PER_US;
  card.clock.run_until(20 * period);
  EXPECT_EQ(card.line.raises, 0);
  EXPECT_TRUE(card.dsp.playing());
  EXPECT_EQ(card.dsp.blocks_played(), 0u);
  card.audio.render_until(20 * period);
  EXPECT_EQ(card.heard_in_sample(0, period, 1), (0x40 - 128) * 256);
  for (uint64_t k = 2; k < 20; ++k) EXPECT_EQ(card.heard_in_sample(0, period, k), (0xE0 - 128) * 256) << k;
}

// The retrace bit of 3DAh follows the clock it is given; a mode set clears its part of
// the video memory it is given and leaves the rest.
TEST(VgaAlone, RetraceFollowsItsClockAndAModeSetClearsItsMemory) {
  TestClock clock;
  std::vector<uint8_t> memory(Vga::MEMORY_SIZE, 0x55);
  Vga vga(Vga::VideoMemory(memory.data(), memory.size()), clock);
  PortBus bus;
  bus.attach(Vga::INPUT_STATUS, Vga::INPUT_STATUS, &vga);
  struct Case {
    Ticks at;
    bool retrace;
  };
  for (const Case& c : {Case{0, true}, Case{Vga::RETRACE_TICKS - 1, true}, Case{Vga::RETRACE_TICKS, false},
                        Case{frame_start(1) - 1, false}, Case{frame_start(1), true}, Case{frame_start(70) + 1, true}}) {
    clock.run_until(c.at);
    EXPECT_EQ((bus.read(Vga::INPUT_STATUS) & Vga::RETRACE_BIT) != 0, c.retrace) << c.at;
  }

  const size_t text = Vga::TEXT_START - Vga::MEMORY_START;
  vga.set_mode(0x13);
  for (size_t i = 0; i < 0x10000; i += 0x1001) EXPECT_EQ(memory[i], 0) << i;
  for (size_t i = 0x10000; i < memory.size(); i += 0x1001) EXPECT_EQ(memory[i], 0x55) << i;
  std::fill(memory.begin(), memory.end(), 0x55);
  vga.set_mode(0x03);
  for (size_t i = 0; i < text; i += 0x1001) EXPECT_EQ(memory[i], 0x55) << i;
  for (size_t i = text; i < memory.size(); i += 2) {
    ASSERT_EQ(memory[i], ' ') << i;
    ASSERT_EQ(memory[i + 1], 0x07) << i;
  }
}

}  // namespace
