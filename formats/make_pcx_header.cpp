#include <cstring>

#include "formats/pcx.h"

PcxHeader make_pcx_header(uint16_t width, uint16_t height) {
  PcxHeader h;
  std::memset(&h, 0, sizeof h);
  h.manufacturer = 10;
  h.version = 5;
  h.encoding = 1;
  h.bits_per_pixel = 8;
  // Xmin and Ymin are 1, so a reader's Xmax - Xmin + 1 gives the picture's own size.
  h.xmin = 1;
  h.ymin = 1;
  h.xmax = int16_t(width);
  h.ymax = int16_t(height);
  h.hdpi = width;
  h.vdpi = height;
  h.planes = 1;
  h.bytes_per_line = width;
  h.palette_info = 1;
  return h;
}
