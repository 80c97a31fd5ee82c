// The records PAKLINT reads: the pack's header and directory entry, and the headers of
// the entry types it looks into. Fixed layouts of little-endian fields kept as bytes, so
// they read the same on any host and a record can be copied from the file as it lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct LeInt16 {
  uint8_t b[2];
  int16_t get() const { return int16_t(uint16_t(b[0] | b[1] << 8)); }
};
struct LeInt32 {
  uint8_t b[4];
  uint32_t get_unsigned() const { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; }
  int32_t get() const { return int32_t(get_unsigned()); }
};
struct LeFloat {
  uint8_t b[4];
  float get() const {
    const uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
};
static_assert(sizeof(LeInt16) == 2 && sizeof(LeInt32) == 4 && sizeof(LeFloat) == 4 && sizeof(float) == 4);

// At file offset 0.
struct PackHeaderRecord {
  char magic[4];  // "PACK"
  LeInt32 dir_offset;
  LeInt32 dir_length;  // 64 bytes per entry
};
static_assert(sizeof(PackHeaderRecord) == 12);
static_assert(offsetof(PackHeaderRecord, dir_offset) == 4 && offsetof(PackHeaderRecord, dir_length) == 8);

constexpr size_t PACK_NAME_BYTES = 56;

// One directory record; the name is NUL-padded, and a full field has no terminator.
struct PackEntryRecord {
  uint8_t name[PACK_NAME_BYTES];
  LeInt32 file_pos;
  LeInt32 file_len;
};
static_assert(sizeof(PackEntryRecord) == 64);
static_assert(offsetof(PackEntryRecord, file_pos) == 56 && offsetof(PackEntryRecord, file_len) == 60);

// An alias model's header ("IDPO", version 6); skins, texture coordinates, triangles and
// frames follow it in that order.
struct MdlHeaderRecord {
  char ident[4];
  LeInt32 version;
  LeFloat scale[3];
  LeFloat origin[3];
  LeFloat radius;
  LeFloat eye[3];
  LeInt32 num_skins;
  LeInt32 skin_width;
  LeInt32 skin_height;
  LeInt32 num_verts;
  LeInt32 num_tris;
  LeInt32 num_frames;
  LeInt32 sync_type;
  LeInt32 flags;
  LeFloat size;
};
static_assert(sizeof(MdlHeaderRecord) == 84);
static_assert(offsetof(MdlHeaderRecord, num_skins) == 48 && offsetof(MdlHeaderRecord, num_frames) == 68);

constexpr uint64_t MDL_ST_VERT_BYTES = 12;   // on_seam, s, t
constexpr uint64_t MDL_TRIANGLE_BYTES = 16;  // faces_front, three vertex indices
constexpr uint64_t MDL_FRAME_HEAD_BYTES = 24;  // bounding box minimum and maximum, 16-byte name
constexpr uint64_t MDL_GROUP_HEAD_BYTES = 12;  // picture count, bounding box minimum and maximum
constexpr uint64_t MDL_VERTEX_BYTES = 4;     // three packed coordinates and a normal index

struct MdlTriangleRecord {
  LeInt32 faces_front;
  LeInt32 vertex[3];
};
static_assert(sizeof(MdlTriangleRecord) == MDL_TRIANGLE_BYTES);

// A RIFF chunk's head; its body of `size` bytes follows, padded to an even length.
struct RiffChunkRecord {
  char id[4];
  LeInt32 size;  // unsigned
};
static_assert(sizeof(RiffChunkRecord) == 8);

// The first 12 bytes of a WAV: "RIFF", the length of what follows, "WAVE".
struct RiffHeaderRecord {
  char riff[4];
  LeInt32 size;
  char wave[4];
};
static_assert(sizeof(RiffHeaderRecord) == 12);

// The 16 bytes of a PCM "fmt " chunk's body.
struct WavFormatRecord {
  LeInt16 format_tag;  // 1: PCM
  LeInt16 channels;
  LeInt32 sample_rate;
  LeInt32 byte_rate;
  LeInt16 block_align;
  LeInt16 bits_per_sample;
};
static_assert(sizeof(WavFormatRecord) == 16);

// An LMP picture's header; width x height palette indices follow.
struct LmpHeaderRecord {
  LeInt32 width;
  LeInt32 height;
};
static_assert(sizeof(LmpHeaderRecord) == 8);

// A sprite's header ("IDSP", version 1); its frames follow.
struct SprHeaderRecord {
  char ident[4];
  LeInt32 version;
  LeInt32 type;
  LeFloat radius;
  LeInt32 width;
  LeInt32 height;
  LeInt32 num_frames;
  LeFloat beam_length;
  LeInt32 sync_type;
};
static_assert(sizeof(SprHeaderRecord) == 36);
