#include <cstring>

#include "support/primitives.h"
#include "viewers/wave.h"

namespace {

void rotate_left(int16_t* table, uint16_t steps) {
  int16_t first[3];
  std::memcpy(first, table, steps * sizeof *table);
  std::memmove(table, table + steps, (WAVE_ENTRIES - steps) * sizeof *table);
  std::memcpy(table + WAVE_ENTRIES - steps, first, steps * sizeof *table);
}

}  // namespace

void wave_blit(FarPtr source, FarPtr destination) {
  const uint8_t* src = far_bytes(source);
  uint8_t* dst = far_bytes(destination);
  for (int16_t y = 0; y < int16_t(FRAME_HEIGHT); ++y) {
    const int16_t sy = int16_t(y + wave_y[y]);
    uint8_t* out = dst + y * FRAME_WIDTH;
    if (sy < 0 || sy >= int16_t(FRAME_HEIGHT)) {
      // The whole row's source lies above or below the picture.
      std::memset(out, 0, FRAME_WIDTH);
      continue;
    }
    const uint8_t* in = src + sy * FRAME_WIDTH;
    for (int16_t x = 0; x < int16_t(FRAME_WIDTH); ++x) {
      const int16_t sx = int16_t(x + wave_x[x]);
      out[x] = sx >= 0 && sx < int16_t(FRAME_WIDTH) ? in[sx] : 0;
    }
  }
  // Three single-entry rotations of each table: the pattern moves on by three entries.
  rotate_left(wave_x, 3);
  rotate_left(wave_y, 3);
}
