#include "support/primitives.h"

void put_pixel(uint16_t x, uint16_t y, uint8_t colour, FarPtr frame) {
  // y x 320 as y x 256 + y x 64 from the low eight bits of y; no clipping, and the
  // offset wraps inside the frame's segment as on the PC.
  const uint16_t row = y & 0xFF;
  const uint16_t offset = uint16_t((row << 8) + (row << 6) + x);
  *far_bytes(MK_FP(frame.seg, uint16_t(frame.off + offset))) = colour;
}
