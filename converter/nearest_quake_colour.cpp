#include "converter/morlisk.h"

uint8_t nearest_quake_colour(uint8_t r, uint8_t g, uint8_t b) {
  uint16_t best = 0;
  int32_t best_distance = 3 * 255 * 255 + 1;
  for (uint16_t i = 0; i < 256; ++i) {
    const int32_t dr = int32_t(QUAKE_PALETTE[3 * i]) - r;
    const int32_t dg = int32_t(QUAKE_PALETTE[3 * i + 1]) - g;
    const int32_t db = int32_t(QUAKE_PALETTE[3 * i + 2]) - b;
    // The squared distance orders as the distance does; only a nearer one replaces.
    const int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return uint8_t(best);
}
