// The map (BSP): a version word, then the directory of its 15 lumps; the textures are in
// lump 2. Version 29 is the game's; version 30 (Half-Life's layout, which darkplaces
// loads) stores each texture's own palette after its levels of detail.
#pragma once

#include <cstdint>

#include "formats/little_endian.h"

constexpr int32_t BSP_VERSION = 29;
constexpr int32_t BSP_VERSION_OWN_PALETTES = 30;
constexpr int BSP_LUMPS = 15;
constexpr int BSP_LUMP_TEXTURES = 2;

struct BspLump {
  LeInt32 offset;  // from the file's start
  LeInt32 length;
};
static_assert(sizeof(BspLump) == 8);

struct BspHeader {
  LeInt32 version;
  BspLump lumps[BSP_LUMPS];
};
static_assert(sizeof(BspHeader) == 124);

// The texture lump: a count, that many offsets from the lump's start to MipTex records
// (formats/miptex.h; -1 for a texture the compiler did not find), then the records.
constexpr int32_t BSP_NO_TEXTURE = -1;
// Version 30: after a texture's four levels (its width x height x 85 / 64 bytes from the
// first), a 16-bit colour count (256), then that many 8-bit red, green, blue triples. A
// texture whose first offset is 0 is kept in a WAD file, not in the map.
constexpr int32_t BSP_PALETTE_COLOURS = 256;
