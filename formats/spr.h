// The sprite ("IDSP"): its header, then its frames. Version 1 is the game's; darkplaces
// also loads version 2 (a header of its own with the frames' palette after it) and
// version 32 (frames of 4 bytes a pixel).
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

constexpr int32_t SPR_VERSION = 1;
constexpr int32_t SPR_VERSION_OWN_PALETTE = 2;
constexpr int32_t SPR_VERSION_32_BIT = 32;
constexpr int32_t SPR_SINGLE = 0;  // a frame's kind: one picture; any other, a group
constexpr uint8_t SPR_TRANSPARENT = 255;  // in version 1

// Version 2's header; then a 16-bit colour count (256) and that many 8-bit red, green,
// blue triples, the palette of every frame; then the frames as in version 1.
struct SprOwnPaletteHeader {
  char ident[4];  // "IDSP"
  LeInt32 version;
  LeInt32 type;
  LeInt32 texture_format;  // how the palette's colours are blended (0-3)
  LeFloat radius;
  LeInt32 width;
  LeInt32 height;
  LeInt32 num_frames;
  LeFloat beam_length;
  LeInt32 sync_type;
};
static_assert(sizeof(SprOwnPaletteHeader) == 40);
constexpr int32_t SPR_PALETTE_COLOURS = 256;

// A group, after its kind: its picture count, one float interval per picture, then the
// pictures, each a head and its pixels (with no kind of their own).
constexpr uint32_t SPR_INTERVAL_BYTES = 4;
