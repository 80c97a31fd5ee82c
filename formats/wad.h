// The WAD2 file (gfx.wad): a header, the lumps' data, and a directory of 32-byte records
// at dir_offset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/little_endian.h"

struct WadHeader {
  char ident[4];  // "WAD2"
  LeInt32 num_lumps;
  LeInt32 dir_offset;
};
static_assert(sizeof(WadHeader) == 12);

struct WadLump {
  LeInt32 file_pos;   // from the file's start
  LeInt32 disk_size;  // bytes stored
  LeInt32 size;       // bytes once expanded
  uint8_t type;
  uint8_t compression;  // 0: stored as it is (the game's files have no other)
  uint8_t pad[2];
  char name[16];  // NUL-padded, not always terminated
};
static_assert(sizeof(WadLump) == 32);
static_assert(offsetof(WadLump, type) == 12 && offsetof(WadLump, name) == 16);

constexpr uint8_t WAD_TYPE_PALETTE = 0x40;
constexpr uint8_t WAD_TYPE_STATUS_PICTURE = 0x42;  // an LMP graphic: width, height, pixels
constexpr uint8_t WAD_TYPE_MIPTEX = 0x44;          // a MipTex record (formats/miptex.h)
constexpr uint8_t WAD_COMPRESSION_NONE = 0;

// The game's gfx.wad types its font CONCHARS as a texture but stores it as the bare
// 128 x 128 picture, without a MipTex record; engines read it by its name.
constexpr int32_t WAD_CONCHARS_SIDE = 128;
