#include "formats/pcx.h"

uint16_t encode_pcx_row(const uint8_t* row, uint16_t width, uint8_t* out) {
  uint16_t o = 0;
  uint16_t x = 0;
  while (x < width) {
    const uint8_t p = row[x];
    if (x == width - 1 || row[x + 1] != p) {
      // A bare byte of 192 or more would read as a count, so it goes as a run of one.
      if (p >= 0xC0) out[o++] = 0xC1;
      out[o++] = p;
      ++x;
    } else {
      uint16_t r = 2;
      while (r < 63 && x + r < width && row[x + r] == p) ++r;
      out[o++] = uint8_t(0xC0 + r);
      out[o++] = p;
      x = uint16_t(x + r);
    }
  }
  return o;
}
