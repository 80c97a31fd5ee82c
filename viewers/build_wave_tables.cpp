/*
 * Precomputes truncated offsets within 15 of zero, y running through its sine twice as fast as x.
 */
#include <cmath>

#include "viewers/wave.h"

int16_t wave_x[WAVE_ENTRIES];
int16_t wave_y[WAVE_ENTRIES];

void build_wave_tables() {
  for (uint16_t i = 0; i < WAVE_ENTRIES; ++i) {
    // The conversion truncates towards zero.
    wave_x[i] = int16_t(15.0 * std::cos(i * 4.0 / 100.0));
    wave_y[i] = int16_t(15.0 * std::sin(i * 8.0 / 100.0));
  }
}
