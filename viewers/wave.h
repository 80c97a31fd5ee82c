// The logo's wave effect: two tables of displacements, rotated one step further with
// every frame, and the blit that draws one distorted frame from an undistorted one.
#pragma once

#include <cstdint>

#include "platform/pc.h"

constexpr uint16_t WAVE_ENTRIES = 628;  // 0 to 6.27 radians in steps of 1/100

extern int16_t wave_x[WAVE_ENTRIES];  // column displacement, by screen column
extern int16_t wave_y[WAVE_ENTRIES];  // row displacement, by screen row

// wave_x[i] = 15 cos(i x 4/100), wave_y[i] = 15 sin(i x 8/100), truncated towards zero.
void build_wave_tables();
// Destination pixel (x, y) takes source pixel (x + wave_x[x], y + wave_y[y]), colour 0
// where that lies off the frame; then both tables rotate left by three entries.
void wave_blit(FarPtr source, FarPtr destination);
