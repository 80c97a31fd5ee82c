// Memory, ports and interrupts of pc.h, on the installed machine.
#include "platform/machine.h"
#include "platform/pc.h"

// The test is on the linear address, so B800h:0000 and B000h:8000h, both B8000h, are treated
// alike.
uint8_t* far_bytes(FarPtr p) {
  Machine& m = current_machine();
  const uint32_t linear = linear_address(p);
  if (linear >= 0xA0000 && linear < 0xC0000) m.touch_display();
  m.activity();
  return m.memory().bytes(p);
}

FarPtr farmalloc(uint32_t size) { return current_machine().memory().allocate(size, false); }
// The block is looked up by its exact start: a null pointer, or one into the middle of a block,
// matches no entry and changes nothing.
void farfree(FarPtr block) { current_machine().memory().release(block); }
// The 16-bit size always passes the one-page limit: even FFFFh bytes round up to 10000h, exactly
// one page.
FarPtr dma_alloc(uint16_t size) { return current_machine().memory().allocate(size, true); }

uint8_t inp(uint16_t port) { return current_machine().port_read(port); }
void outp(uint16_t port, uint8_t value) { current_machine().port_write(port, value); }

void disable() { current_machine().set_interrupts_enabled(false); }
void enable() { current_machine().set_interrupts_enabled(true); }

InterruptHandler getvect(uint8_t vector) { return current_machine().vector(vector); }
void setvect(uint8_t vector, InterruptHandler handler) {
  Machine& m = current_machine();
  m.activity();
  m.set_vector(vector, handler);
}

uint32_t bios_timer_ticks() { return current_machine().bios_timer_ticks(); }

void bus_cycle() { current_machine().bus_cycle(); }
void shared_read_cycle(const void* where, uint16_t value) { current_machine().shared_read(where, value); }

void sound(unsigned frequency_hz) {
  Machine& m = current_machine();
  m.activity();
  m.speaker().sound(m.now(), frequency_hz);
}

void nosound() {
  Machine& m = current_machine();
  m.activity();
  m.speaker().nosound(m.now());
}

void delay(unsigned milliseconds) {
  Machine& m = current_machine();
  m.activity();
  // Widened to 64 bits before the multiplication: 5000 ms is 5,000,000,000 ns, more than 32 bits
  // hold.
  m.advance(Ticks(milliseconds) * TICKS_PER_MS);
}
