#include "support/primitives.h"

uint16_t read_key() {
  REGS r{};
  r.h.ah = 0x10;  // enhanced keyboard read
  int86(0x16, &r, &r);
  return r.x.ax;
}
