// The sprite ("IDSP", version 1): its header, then its frames.
#pragma once

#include <cstdint>

#include "formats/little_endian.h"

struct SprHeader {
  char ident[4];  // "IDSP"
  LeInt32 version;
  LeInt32 type;
  LeFloat radius;
  LeInt32 width;
  LeInt32 height;
  LeInt32 num_frames;
  LeFloat beam_length;
  LeInt32 sync_type;
};
static_assert(sizeof(SprHeader) == 36);
