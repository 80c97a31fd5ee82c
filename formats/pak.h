// The PAK archive: a 12-byte header at offset 0, the entries' data, and a directory of
// 64-byte records wherever the header says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/little_endian.h"

struct PackHeader {
  char magic[4];  // "PACK"
  LeInt32 dir_offset;
  LeInt32 dir_length;  // 64 bytes per entry
};
static_assert(sizeof(PackHeader) == 12);
static_assert(offsetof(PackHeader, dir_offset) == 4 && offsetof(PackHeader, dir_length) == 8);

constexpr uint16_t ENTRY_NAME_BYTES = 56;

// One directory record; the name is NUL-padded, but a full field has no terminator.
struct PackEntry {
  char name[ENTRY_NAME_BYTES];
  LeInt32 file_pos;
  LeInt32 file_len;
};
static_assert(sizeof(PackEntry) == 64);
static_assert(offsetof(PackEntry, file_pos) == 56 && offsetof(PackEntry, file_len) == 60);
