#include "support/primitives.h"

// The DAC takes the start index at 3C8h, then red, green, blue of one entry after
// another at 3C9h.
void set_palette(const uint8_t* palette) {
  outp(0x3C8, 0);
  for (uint16_t i = 0; i < PALETTE_BYTES; ++i) outp(0x3C9, palette[i]);
}

void black_palette() {
  outp(0x3C8, 0);
  for (uint16_t i = 0; i < PALETTE_BYTES; ++i) outp(0x3C9, 0);
}
