#include "support/primitives.h"

namespace {
void set_cursor_shape(uint16_t shape) {
  REGS r{};
  r.h.ah = 0x01;
  r.x.cx = shape;
  int86(0x10, &r, &r);
}
}  // namespace

// Start line 6 with the cursor-off bit (bit 5) set, end line 7.
void hide_cursor() { set_cursor_shape(0x2607); }

// A cursor from line 5 to line 6.
void show_cursor() { set_cursor_shape(0x0506); }
