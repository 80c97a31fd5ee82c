// The machine's devices: port bus, DAC, retrace timing, interrupt delivery, memory.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "support/primitives.h"

namespace {

TEST(PortBus, UnknownPortsReadFFAndIgnoreWrites) {
  Machine m;
  MachineScope s(m);
  for (uint16_t port : {0x0010, 0x0300, 0x22F, 0xFFFF}) {  // 00h and 22Eh are the DMA's and the card's
    outp(port, 0x12);
    EXPECT_EQ(inp(port), 0xFF) << port;
  }
}

TEST(Dac, AutoIncrementsAndKeepsSixBits) {
  Machine m;
  MachineScope s(m);
  outp(0x3C8, 254);
  // Each entry takes three writes, red, green and blue: 254 gets 1, 2, 3, then 255 gets 4, 5 and
  // 0xFF cut to 0x3F, then entry 0 gets 7, 8, 9.
  const uint8_t values[] = {1, 2, 3, 4, 5, 0xFF, 7, 8, 9};  // entries 254, 255, then 0
  for (uint8_t v : values) outp(0x3C9, v);
  const auto& dac = m.vga().dac;
  EXPECT_EQ(dac[254 * 3 + 0], 1);
  EXPECT_EQ(dac[254 * 3 + 2], 3);
  EXPECT_EQ(dac[255 * 3 + 2], 0x3F);  // 6-bit DAC
  EXPECT_EQ(dac[0 * 3 + 1], 8);       // the index wraps to 0
  // Reading has its own index port and advances the same way: three reads give entry 255, and the
  // fourth is the red of entry 0.
  outp(0x3C7, 255);
  EXPECT_EQ(inp(0x3C9), 4);
  EXPECT_EQ(inp(0x3C9), 5);
  EXPECT_EQ(inp(0x3C9), 0x3F);
  EXPECT_EQ(inp(0x3C9), 7);
}

TEST(Dac, SetPaletteAndBlackPaletteFillAllEntries) {
  Machine m;
  MachineScope s(m);
  uint8_t palette[768];
  // The values stay below 64, so the six-bit DAC keeps them unchanged. They also leave most
  // entries non-zero, which gives black_palette something to clear.
  for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i % 64);
  set_palette(palette);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(m.vga().dac[size_t(i)], i % 64) << i;
  black_palette();
  for (int i = 0; i < 768; ++i) ASSERT_EQ(m.vga().dac[size_t(i)], 0) << i;
}

TEST(Retrace, BitThreeFollowsTheSeventyHertzClock) {
  Machine m;
  MachineScope s(m);
  // Machine time starts at a frame start, inside the retrace.
  EXPECT_TRUE(inp(0x3DA) & 0x08);
  for (int frame = 1; frame <= 3; ++frame) {
    // The first call starts inside a retrace and still returns only in frame 1, so a wait lasts
    // until the next retrace begins and does not end at once because the bit is set.
    wait_retrace();
    const Ticks now = m.now();
    EXPECT_GE(now, frame_start(uint64_t(frame)));
    EXPECT_LT(now, frame_start(uint64_t(frame)) + 10 * TICKS_PER_US);  // a few port reads late
    EXPECT_TRUE(inp(0x3DA) & 0x08);
  }
  // The time is a little past the start of the retrace, so a full retrace length from here is sure
  // to lie beyond its end.
  m.advance(Vga::RETRACE_TICKS);
  EXPECT_FALSE(inp(0x3DA) & 0x08);
  // 70 frames are one second of machine time.
  EXPECT_EQ(frame_start(70), TICKS_PER_SECOND);
}

TEST(Retrace, HundredsOfWaitsTakeNoRealTime) {
  Machine m;
  MachineScope s(m);
  for (int i = 0; i < 700; ++i) wait_retrace();
  // Time starts in frame 0 and each wait ends in the next frame, so 700 waits lead to frame 700.
  // The machine's own frame count may be one behind.
  EXPECT_EQ(frame_at(m.now()), 700u);
  EXPECT_GE(m.frames(), 699u);
}

// A device for the tests: a write to its port pulses its IRQ line.
class IrqDevice : public PortDevice {
 public:
  IrqDevice(Machine& m, int irq) : m_(m), irq_(irq) {}
  uint8_t read_port(uint16_t) override { return 0; }
  void write_port(uint16_t, uint8_t) override { m_.pic().pulse(irq_); }

 private:
  Machine& m_;
  int irq_;
};

// The handler is a plain function without arguments, so its count has to be global. SetUp sets it
// back to 0 for each test.
int handler_calls = 0;
void counting_handler() {
  ++handler_calls;
  // This is the end-of-interrupt command. Without it the controller holds back further requests of
  // the line.
  outp(0x20, 0x20);
}

struct IrqFixture : ::testing::Test {
  // The order of these members matters: the scope and the device both refer to the machine, so it
  // must be built first and destroyed last.
  Machine m;
  MachineScope s{m};
  IrqDevice device{m, 5};
  void SetUp() override {
    handler_calls = 0;
    m.ports().attach(0x300, 0x300, &device);
    // IRQ 0 to 7 arrive at vectors 08h to 0Fh, so IRQ 5 is 08h + 5 = 0Dh.
    setvect(0x0D, counting_handler);
    outp(0x21, inp(0x21) & ~0x20);  // unmask IRQ 5
  }
};

TEST_F(IrqFixture, InterruptIsServedAtTheNextBusCycle) {
  outp(0x300, 1);
  EXPECT_EQ(handler_calls, 1);
  EXPECT_EQ(m.pic().in_service(), 0);  // the handler's EOI ended it
}

TEST_F(IrqFixture, InterruptRaisedWhileDisabledIsServedRightAfterEnable) {
  disable();
  outp(0x300, 1);
  // A port read and a memory fill follow the request, and neither may let it through while
  // interrupts are disabled. It stays pending as bit 5 of the request register, 0x20.
  inp(0x3DA);
  fill_bytes(MK_FP(0xB800, 0), 0, 10);
  EXPECT_EQ(handler_calls, 0);
  EXPECT_EQ(m.pic().request(), 0x20);
  enable();
  EXPECT_EQ(handler_calls, 1);
}

TEST_F(IrqFixture, CopyFrameHoldsTheInterruptBackUntilItEnds) {
  // The interrupt arrives during the copy (raised by an event due at once).
  m.schedule(m.now(), [this](Ticks) { m.pic().raise(5); });
  disable();
  EXPECT_FALSE(m.interrupts_enabled());
  enable();
  EXPECT_EQ(handler_calls, 1);
  handler_calls = 0;
  copy_frame(MK_FP(0xA000, 0), MK_FP(0x2000, 0));
  EXPECT_EQ(handler_calls, 0);
  EXPECT_TRUE(m.interrupts_enabled());
}

TEST_F(IrqFixture, MaskedLineAndMissingEoiHoldRequestsBack) {
  // A masked request is kept, not dropped: the handler runs as soon as the write below clears the
  // bit.
  outp(0x21, inp(0x21) | 0x20);
  outp(0x300, 1);
  EXPECT_EQ(handler_calls, 0);
  outp(0x21, inp(0x21) & ~0x20);
  EXPECT_EQ(handler_calls, 1);
  // A handler that sends no EOI blocks further requests of its line.
  setvect(0x0D, [] { ++handler_calls; });
  // The first request is served and stays in service, so the second only waits: 1 + 1 = 2 calls.
  // The end-of-interrupt command below releases it, which makes 3.
  outp(0x300, 1);
  outp(0x300, 1);
  EXPECT_EQ(handler_calls, 2);
  outp(0x20, 0x20);
  EXPECT_EQ(handler_calls, 3);
}

TEST(SharedWord, PollingLoopSeesTheHandlersWrite) {
  Machine m;
  MachineScope s(m);
  // It is static because the handler, a lambda without captures, can reach nothing local to the
  // test.
  static SharedWord flag;
  flag = 0;
  setvect(0x0F, [] {
    flag = 1;
    outp(0x20, 0x20);
  });
  outp(0x21, inp(0x21) & ~0x80);
  m.schedule(m.now() + 50 * TICKS_PER_MS, [&m](Ticks) { m.pic().raise(7); });
  // The loop calls nothing else, so reading the SharedWord must itself let machine time pass and
  // interrupts be served. With a plain variable the event at 50 ms would never come.
  while (!flag) {
  }
  EXPECT_GE(m.now(), 50 * TICKS_PER_MS);
  EXPECT_LT(m.now(), 51 * TICKS_PER_MS);
}

TEST(Memory, DmaBlocksNeverCrossA64KPage) {
  Machine m;
  MachineScope s(m);
  // The sizes are mixed so that a large block often cannot fit in what is left of a 64 KB page and
  // has to start in another.
  for (uint32_t size : {100u, 40000u, 65535u, 30000u, 65536u - 16, 5000u, 60000u}) {
    const FarPtr p = dma_alloc(uint16_t(size));
    ASSERT_FALSE(is_null(p)) << size;
    // The last byte's address is used, not the one after it, since a block may end exactly at a
    // page's end. The upper 16 bits of an address number its page.
    const uint32_t first = linear_address(p), last = first + size - 1;
    EXPECT_EQ(first >> 16, last >> 16) << size;
    EXPECT_LT(last, 0xA0000u);
  }
}

TEST(Memory, HeapBlocksDoNotOverlapAndAreReused) {
  Machine m;
  MachineScope s(m);
  const FarPtr a = farmalloc(64000), b = farmalloc(64000);
  ASSERT_FALSE(is_null(a));
  ASSERT_FALSE(is_null(b));
  EXPECT_GE(linear_address(b), linear_address(a) + 64000);
  farfree(a);
  // The freed block is the lower one, and a smaller request must get its address again.
  EXPECT_EQ(linear_address(farmalloc(1000)), linear_address(a));
  EXPECT_TRUE(is_null(farmalloc(700000)));  // more than conventional memory
}

TEST(Primitives, FillBytesSetsExactlyCountBytes) {
  for (uint16_t count : {0, 1, 3, 4, 5, 64000}) {
    Machine m;
    MachineScope s(m);
    uint8_t* frame = far_bytes(MK_FP(0x2000, 0));
    for (int i = 0; i < 64010; ++i) frame[i] = 0x11;
    // Filling starts at offset 1, so there is a byte on each side to show an overrun. The counts
    // include 0, the values around 4, and a whole frame.
    fill_bytes(MK_FP(0x2000, 1), 0xAB, count);
    EXPECT_EQ(frame[0], 0x11) << count;
    for (int i = 1; i <= count; ++i) ASSERT_EQ(frame[i], 0xAB) << count << " at " << i;
    EXPECT_EQ(frame[count + 1], 0x11) << count;
  }
}

TEST(Primitives, PutPixelOffsets) {
  struct Case {
    uint16_t x, y;
    uint32_t offset;
  };
  // The offset is y * 320 + x, so (5, 1) gives 325. Only the low byte of y counts: 258 acts as row
  // 2, and 2 * 320 + 10 = 650.
  for (const Case c : {Case{0, 0, 0}, Case{319, 199, 63999}, Case{5, 1, 325}, Case{10, 256 + 2, 650}}) {
    Machine m;
    MachineScope s(m);
    put_pixel(c.x, c.y, 0x77, MK_FP(0xA000, 0));
    const uint8_t* frame = m.graphics_memory();
    for (uint32_t i = 0; i < 64000; ++i) ASSERT_EQ(frame[i], i == c.offset ? 0x77 : 0) << c.x << "," << c.y;
  }
}

TEST(Primitives, CopyFrameMovesSixtyFourThousandBytes) {
  Machine m;
  MachineScope s(m);
  uint8_t* source = far_bytes(MK_FP(0x3000, 0));
  // The pattern repeats only every 256 bytes, so a copy shifted by a few bytes would not match.
  for (int i = 0; i < 64001; ++i) source[i] = uint8_t(i * 7);
  copy_frame(MK_FP(0x3000, 0), MK_FP(0xA000, 0));
  const uint8_t* frame = m.graphics_memory();
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(frame[i], uint8_t(i * 7));
  EXPECT_EQ(frame[64000], 0);
}

}  // namespace
