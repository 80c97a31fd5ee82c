#include "support/primitives.h"

uint16_t read_scan_code() {
  // Enhanced keyboard read; the character is dropped, so the grey and the keypad
  // cursor keys give the same codes.
  REGS r{};
  r.h.ah = 0x10;
  int86(0x16, &r, &r);
  return uint16_t(r.h.ah << 8 | r.h.ah);
}
