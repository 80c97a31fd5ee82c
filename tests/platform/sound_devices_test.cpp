// The sound devices behind the port bus: the 8237 DMA controller, the Sound Blaster's
// DSP, and the PIC's lines as the card drives them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/machine.h"

namespace {

// Channel `ch` for a read transfer of `length` bytes at page:address, as a program does.
void program_channel(int ch, uint8_t page, uint16_t address, uint16_t length, uint8_t mode = 0x48) {
  static const uint8_t PAGE[4] = {0x87, 0x83, 0x81, 0x82};
  outp(0x0A, uint8_t(0x04 + ch));
  outp(0x0C, 0);
  outp(0x0B, uint8_t(mode + ch));
  outp(uint8_t(ch * 2), uint8_t(address));
  outp(uint8_t(ch * 2), uint8_t(address >> 8));
  outp(PAGE[ch], page);
  outp(uint8_t(ch * 2 + 1), uint8_t(length - 1));
  outp(uint8_t(ch * 2 + 1), uint8_t((length - 1) >> 8));
  outp(0x0A, uint8_t(ch));
}

uint16_t read_word_port(uint8_t port) {
  outp(0x0C, 0);
  const uint8_t lo = inp(port);
  return uint16_t(lo | (inp(port) << 8));
}

TEST(Dma, FetchesMemoryAtPageAndAddressUntilTerminalCount) {
  Machine m;
  MachineScope s(m);
  for (int i = 0; i < 16; ++i) *m.memory().at(0x35670 + uint32_t(i)) = uint8_t(i + 1);
  program_channel(1, 0x03, 0x5670, 10);
  EXPECT_EQ(read_word_port(0x02), 0x5670);
  EXPECT_EQ(read_word_port(0x03), 9);
  uint8_t out[16] = {};
  EXPECT_EQ(m.dma().fetch(1, out, 4), 4u);
  EXPECT_FALSE(m.dma().terminal_count(1));
  EXPECT_EQ(m.dma().fetch(1, out + 4, 16), 6u);  // ten bytes in all, then terminal count
  EXPECT_TRUE(m.dma().terminal_count(1));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], i + 1) << i;
  EXPECT_EQ(m.dma().fetch(1, out, 16), 0u);  // idle until programmed again
  EXPECT_EQ(read_word_port(0x03), 0xFFFF);
  EXPECT_EQ(read_word_port(0x02), 0x567A);
  EXPECT_EQ(inp(0x08) & 0x02, 0x02);  // the status shows channel 1's terminal count
}

TEST(Dma, AddressWrapsInsideItsPage) {
  Machine m;
  MachineScope s(m);
  *m.memory().at(0x2FFFE) = 0x11;
  *m.memory().at(0x2FFFF) = 0x22;
  *m.memory().at(0x20000) = 0x33;
  *m.memory().at(0x30000) = 0x99;  // the next page: the chip never reaches it
  program_channel(3, 0x02, 0xFFFE, 3);
  uint8_t out[3] = {};
  ASSERT_EQ(m.dma().fetch(3, out, 3), 3u);
  EXPECT_EQ(out[0], 0x11);
  EXPECT_EQ(out[1], 0x22);
  EXPECT_EQ(out[2], 0x33);
  EXPECT_EQ(m.dma().page(3), 0x02);
}

TEST(Dma, MaskedChannelOrOtherTransferGivesNothing) {
  Machine m;
  MachineScope s(m);
  uint8_t out[8];
  EXPECT_EQ(m.dma().fetch(1, out, 8), 0u);  // masked since reset
  program_channel(1, 0x02, 0, 8);
  outp(0x0A, 0x05);
  EXPECT_EQ(m.dma().fetch(1, out, 8), 0u);
  program_channel(1, 0x02, 0, 8, 0x44);  // a write transfer (device to memory)
  EXPECT_EQ(m.dma().fetch(1, out, 8), 0u);
  program_channel(1, 0x02, 0, 8);
  EXPECT_EQ(m.dma().fetch(0, out, 8), 0u);  // another channel
  EXPECT_EQ(m.dma().fetch(1, out, 8), 8u);
}

// The DSP's reset: 1 then 0 at base+6; a few microseconds later base+E shows a byte
// waiting and base+A gives AAh.
bool reset_at(uint16_t base, Machine& m, Ticks wait) {
  outp(uint16_t(base + 6), 1);
  outp(uint16_t(base + 6), 0);
  m.advance(wait);
  return (inp(uint16_t(base + 0xE)) & 0x80) && inp(uint16_t(base + 0xA)) == 0xAA;
}

TEST(SoundBlaster, ResetAnswersAfterAFewMicroseconds) {
  Machine m;
  MachineScope s(m);
  outp(0x226, 1);
  outp(0x226, 0);
  EXPECT_EQ(inp(0x22E) & 0x80, 0);  // not yet
  EXPECT_TRUE(reset_at(0x220, m, 10 * TICKS_PER_US));
  EXPECT_EQ(inp(0x22E) & 0x80, 0);  // the answer was taken
}

TEST(SoundBlaster, ResetAtAnotherBaseOrWithoutCardFails) {
  {
    Machine m;
    MachineScope s(m);
    EXPECT_FALSE(reset_at(0x240, m, TICKS_PER_MS));
  }
  {
    MachineConfig c;
    c.sound_card = false;
    Machine m(c);
    MachineScope s(m);
    EXPECT_FALSE(reset_at(0x220, m, TICKS_PER_MS));
    EXPECT_EQ(dos_getenv("BLASTER"), nullptr);
  }
  {
    MachineConfig c;
    c.sound_base = 0x240;
    c.sound_irq = 7;
    c.sound_dma = 3;
    Machine m(c);
    MachineScope s(m);
    EXPECT_TRUE(reset_at(0x240, m, TICKS_PER_MS));
    EXPECT_STREQ(dos_getenv("BLASTER"), "A240 I7 D3 T3");
  }
}

TEST(SoundBlaster, WriteStatusIsBusyForAFewMicrosecondsAfterEachByte) {
  Machine m;
  MachineScope s(m);
  outp(0x22C, 0xD1);
  const Ticks written = m.now();
  EXPECT_TRUE(inp(0x22C) & 0x80);
  while (inp(0x22C) & 0x80) {
  }
  EXPECT_GE(m.now(), written + SoundBlaster::BUSY_TICKS);
  EXPECT_LT(m.now(), written + SoundBlaster::BUSY_TICKS + 5 * TICKS_PER_US);
  EXPECT_TRUE(m.sound_blaster()->speaker());
}

int isr_calls = 0;
Ticks isr_time = 0;
void count_isr() {
  ++isr_calls;
  isr_time = current_machine().now();
  inp(0x22E);
  outp(0x20, 0x20);
}

struct BlockFixture : ::testing::Test {
  Machine m;
  MachineScope s{m};
  std::vector<int16_t> audio;
  void SetUp() override {
    isr_calls = 0;
    m.audio().add_sink([this](const int16_t* p, size_t n) { audio.insert(audio.end(), p, p + n); });
    setvect(0x0D, count_isr);
  }
  // A block of `length` bytes at 2000h:0000 at time constant 166 (90 us a sample).
  Ticks start_block(uint16_t length) {
    program_channel(1, 0x02, 0x0000, length);
    for (uint8_t b : {uint8_t(0x40), uint8_t(166), uint8_t(0x14), uint8_t(length - 1), uint8_t((length - 1) >> 8)}) {
      while (inp(0x22C) & 0x80) {
      }
      outp(0x22C, b);
    }
    return m.now();
  }
};

TEST_F(BlockFixture, InterruptComesAtTheBlocksEndOnlyWhenUnmasked) {
  outp(0x21, inp(0x21) & ~0x20);
  const Ticks started = start_block(1000);
  m.advance(80 * TICKS_PER_MS);
  EXPECT_EQ(isr_calls, 0);
  m.advance(20 * TICKS_PER_MS);
  ASSERT_EQ(isr_calls, 1);
  EXPECT_EQ(isr_time, started + 1000 * 90 * TICKS_PER_US);
  // Masked: the request waits in the PIC; unmasking delivers it.
  outp(0x21, inp(0x21) | 0x20);
  start_block(100);
  m.advance(20 * TICKS_PER_MS);
  EXPECT_EQ(isr_calls, 1);
  EXPECT_EQ(m.pic().request() & 0x20, 0x20);
  outp(0x21, inp(0x21) & ~0x20);
  EXPECT_EQ(isr_calls, 2);
}

TEST_F(BlockFixture, UnacknowledgedInterruptKeepsTheLineUp) {
  outp(0x21, inp(0x21) & ~0x20);
  setvect(0x0D, [] {
    ++isr_calls;
    outp(0x20, 0x20);  // EOI, but base+E is not read
  });
  start_block(10);
  m.advance(2 * TICKS_PER_MS);
  EXPECT_EQ(isr_calls, 1);
  start_block(10);
  m.advance(2 * TICKS_PER_MS);
  EXPECT_EQ(isr_calls, 1);  // no new edge
  inp(0x22E);               // acknowledged: the line goes down
  start_block(10);
  m.advance(2 * TICKS_PER_MS);
  EXPECT_EQ(isr_calls, 2);
}

TEST_F(BlockFixture, WrongChannelStallsTheDspWithoutInterrupt) {
  outp(0x21, inp(0x21) & ~0x20);
  program_channel(3, 0x02, 0, 100);  // the card takes channel 1; nothing programs it
  outp(0x0A, 0x05);
  for (uint8_t b : {uint8_t(0x40), uint8_t(166), uint8_t(0x14), uint8_t(99), uint8_t(0)}) outp(0x22C, b);
  m.advance(100 * TICKS_PER_MS);
  EXPECT_EQ(isr_calls, 0);
  EXPECT_TRUE(m.sound_blaster()->playing());
}

TEST_F(BlockFixture, SamplesReachTheAudioOutputAtTheirRateWithTheSpeakerOn) {
  for (int i = 0; i < 200; ++i) *m.memory().at(0x20000 + uint32_t(i)) = uint8_t(i % 2 ? 200 : 56);
  outp(0x22C, 0xD1);
  m.advance(TICKS_PER_MS);
  const size_t before = AudioOut::samples_before(m.now());
  const Ticks started = start_block(200);
  m.advance(30 * TICKS_PER_MS);
  m.audio().render_until(m.now());
  // Each output sample is the DSP's sample of its moment: 90 us each.
  size_t checked = 0;
  for (size_t n = before + 2; n < audio.size(); ++n) {
    const Ticks t = AudioOut::sample_time(n);
    if (t < started) continue;
    const uint64_t k = (t - started) / (90 * TICKS_PER_US);
    if (k >= 200) break;
    ASSERT_EQ(audio[n], (k % 2 ? 200 - 128 : 56 - 128) * 256) << n;
    ++checked;
  }
  EXPECT_NEAR(double(checked), 200 * 90e-6 * 44100, 2);
  // Speaker off: silence, though a block plays.
  outp(0x22C, 0xD3);
  const size_t off = AudioOut::samples_before(m.now()) + 1;
  start_block(200);
  m.advance(30 * TICKS_PER_MS);
  m.audio().render_until(m.now());
  for (size_t n = off; n < audio.size(); ++n) ASSERT_EQ(audio[n], 0) << n;
}

TEST(Pic, LinesAreLevelsAndLinesAboveSevenAreRefused) {
  Machine m;
  MachineScope s(m);
  EXPECT_FALSE(m.pic().raise(8));
  EXPECT_FALSE(m.pic().raise(15));
  EXPECT_EQ(m.pic().request(), 0);
  outp(0x21, 0xFF);
  EXPECT_TRUE(m.pic().raise(5));
  EXPECT_EQ(m.pic().request(), 0x20);
  m.pic().acknowledge(5);
  outp(0x20, 0x20);
  EXPECT_TRUE(m.pic().raise(5));  // still high: no edge, no request
  EXPECT_EQ(m.pic().request(), 0);
  m.pic().lower(5);
  m.pic().raise(5);
  EXPECT_EQ(m.pic().request(), 0x20);
}

}  // namespace
