// The LMP graphic: its width and height, then width x height palette indices, row by row.
#pragma once

#include <cstdint>

#include "formats/little_endian.h"

struct LmpHeader {
  LeInt32 width;
  LeInt32 height;
};
static_assert(sizeof(LmpHeader) == 8);
