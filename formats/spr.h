// The sprite ("IDSP", version 1): its header, then its frames.
#pragma once

#include <cstdint>

#include "formats/little_endian.h"

struct SprHeader {
  char ident[4];  // "IDSP"
  LeInt32 version;
  LeInt32 type;       // how it faces the eye: 0-4, 2 (parallel to the view) the usual
  LeFloat radius;     // reaches every frame's farthest corner from the origin
  LeInt32 width;      // the largest frame's
  LeInt32 height;
  LeInt32 num_frames;
  LeFloat beam_length;
  LeInt32 sync_type;  // 0: the frames of all its copies in step, 1: each its own
};
static_assert(sizeof(SprHeader) == 36);

// Each frame begins with a 4-byte kind: 0 for one picture, then the picture's head and
// its width x height palette indices row by row (255 is transparent); 1 for a group.
struct SprPictureHead {
  LeInt32 origin_x;  // the picture's top-left corner from the sprite's origin, y up
  LeInt32 origin_y;
  LeInt32 width;
  LeInt32 height;
};
static_assert(sizeof(SprPictureHead) == 16);
