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

// The size of one record of each lump that is an array of records, in lump order (0: a
// lump of bytes or of records of varying size: entities, textures, visibility, lighting).
// Version 29: planes (normal, distance, type), vertices, nodes (16-bit bounds, children
// and face range), texinfo, faces, clip nodes, leaves, 16-bit mark surfaces, edges,
// surface edges, models. "BSP2" widens nodes, faces, clip nodes, leaves, mark surfaces
// and edges to 32-bit fields and float bounds; "2PSB", its early form, keeps 16-bit bounds
// in nodes and leaves. Engines stop with "funny lump size" on a lump that is no whole
// number of its records.
constexpr uint32_t BSP_RECORDS_29[BSP_LUMPS] = {0, 20, 0, 12, 0, 24, 40, 20, 0, 8, 28, 2, 4, 4, 64};
constexpr uint32_t BSP_RECORDS_BSP2[BSP_LUMPS] = {0, 20, 0, 12, 0, 44, 40, 28, 0, 12, 44, 4, 8, 4, 64};
constexpr uint32_t BSP_RECORDS_2PSB[BSP_LUMPS] = {0, 20, 0, 12, 0, 32, 40, 28, 0, 12, 32, 4, 8, 4, 64};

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
