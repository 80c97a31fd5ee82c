#include "sound/sound_config.h"
#include "sound/sound_engine.h"

namespace {
InterruptHandler kept_vector = nullptr;
int16_t kept_irq = -1;
bool served(int16_t irq) { return irq >= 0 && irq <= 7; }  // the first interrupt controller
}  // namespace

// The hardware enters it at the end of each block. The previous handler is not called.
void sound_isr() {
  inp(uint16_t(sound_config.base_port + 0xE));  // acknowledges the DSP's interrupt
  block_done = 1;
  outp(0x20, 0x20);  // end of interrupt
}

void install_sound_isr() {
  const int16_t irq = sound_config.irq;
  if (!served(irq)) return;  // vectors 10h and up are the BIOS's, never the card's
  kept_irq = irq;
  kept_vector = getvect(uint8_t(irq + 8));
  setvect(uint8_t(irq + 8), sound_isr);
  outp(0x21, uint8_t(inp(0x21) & ~(1u << irq)));
}

// The interrupt mask is left as it is.
void remove_sound_isr() {
  if (kept_irq < 0) return;
  setvect(uint8_t(kept_irq + 8), kept_vector);
  kept_irq = -1;
  kept_vector = nullptr;
}
