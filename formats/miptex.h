// The texture record of WAD2 files (type 44h) and maps (the texture lump): a name, a size
// and four levels of detail, each half the last's width and height, at offsets from the
// record's start.
#pragma once

#include <cstdint>

#include "formats/little_endian.h"

struct MipTex {
  char name[16];  // NUL-padded, not always terminated
  LeUint32 width;
  LeUint32 height;
  LeUint32 offsets[4];  // the first level's width x height indices first
};
static_assert(sizeof(MipTex) == 40);
constexpr int MIP_LEVELS = 4;
