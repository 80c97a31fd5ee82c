#include "platform/pc.h"
#include "support/primitives.h"
#include "support/resource_pack.h"
#include "viewers/pcx.h"

namespace {

void fade_in(const uint8_t* target) {
  uint8_t working[PCX_PALETTE_BYTES] = {};
  // 64 steps bring every component (at most 63) from 0 to its target.
  for (int step = 0; step < 64; ++step) {
    for (uint16_t i = 0; i < PCX_PALETTE_BYTES; ++i)
      if (working[i] < target[i]) ++working[i];
    wait_retrace();
    for (uint16_t entry = 0; entry < 256; ++entry) {
      outp(0x3C8, uint8_t(entry));
      for (uint16_t c = 0; c < 3; ++c) outp(0x3C9, working[entry * 3 + c]);
    }
  }
}

}  // namespace

void load_pcx(const char* path, int16_t palette_mode) {
  if (!needed_file_exists(path)) return;
  const int32_t size = needed_file_size(path);
  // The whole file goes into one buffer of 16-bit size, and a picture without room for
  // its header and palette block is none: both are refused, nothing is drawn.
  if (size < int32_t(PCX_FRAME_BYTES) || size > 0xFFFF) return;
  const FarPtr block = farmalloc(uint32_t(size));
  if (is_null(block)) return;
  uint8_t* buffer = far_bytes(block);

  PcxHeader header{};
  load_needed_part(path, &header, sizeof header, 0, PCX_HEADER_BYTES);
  if (header.manufacturer != 10 || header.bits_per_pixel != 8 || header.version != 5) {
    farfree(block);
    return;
  }
  const int16_t w = int16_t(header.xmax - header.xmin + 1);
  const int16_t h = int16_t(header.ymax - header.ymin + 1);
  const int16_t x0 = int16_t(160 - (w >> 1));
  const int16_t y0 = int16_t(100 - (h >> 1));
  // Lines stored longer than the picture (a fill byte after an odd width) are decoded
  // at their stored length and the extra bytes left off the screen.
  const int32_t stride = header.bytes_per_line > w ? int32_t(header.bytes_per_line) : int32_t(w);

  black_palette();
  const int32_t n = size - int32_t(PCX_FRAME_BYTES);
  load_needed_part(path, buffer, uint32_t(size), PCX_HEADER_BYTES, uint16_t(n));

  const FarPtr screen = MK_FP(GRAPHICS_SEGMENT, 0);
  if (w > 0) {
    // Data beyond the last row goes on below the picture, as far as the screen reaches;
    // past its bottom row nothing more can be drawn.
    int32_t i = 0, p = 0;
    while (i < n && y0 + p / stride < FRAME_HEIGHT) {
      const uint8_t b = buffer[i++];
      int32_t count = 1;
      uint8_t v = b;
      if ((b & 0xC0) == 0xC0) {
        count = b & 0x3F;
        // A count byte at the very end of the data has no value to repeat.
        if (i >= n) break;
        v = buffer[i++];
      }
      if (count > 0 && y0 + (p + count - 1) / stride < 0) {  // all of it above the screen
        p += count;
        continue;
      }
      for (; count > 0; --count, ++p) {
        const int32_t column = p % stride, row = p / stride;
        const int32_t x = x0 + column, y = y0 + row;
        // Only what lies on the 320x200 screen is drawn: larger pictures are clipped.
        if (column < w && x >= 0 && x < FRAME_WIDTH && y >= 0 && y < FRAME_HEIGHT)
          put_pixel(uint16_t(x), uint16_t(y), v, screen);
      }
    }
  }

  uint8_t palette[PCX_PALETTE_BYTES] = {};
  load_needed_part(path, palette, sizeof palette, size - PCX_PALETTE_BYTES, PCX_PALETTE_BYTES);
  for (uint16_t i = 0; i < PCX_PALETTE_BYTES; ++i) palette[i] = uint8_t(palette[i] >> 2);
  wait_retrace();
  if (palette_mode == 2) {
    outp(0x3C8, 0);
    for (uint16_t i = 0; i < PCX_PALETTE_BYTES; ++i) outp(0x3C9, palette[i]);
  } else if (palette_mode == 1) {
    fade_in(palette);
  }
  farfree(block);
}
