// The MDL alias model ("IDPO", version 6): its fixed-layout records and the sizes of its
// variable parts. After the header come the skins, one texture coordinate per vertex,
// the triangles and the frames, in that order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/little_endian.h"

// At entry offset 0; floats are 32-bit IEEE singles.
struct MdlHeader {
  char ident[4];    // "IDPO"
  LeInt32 version;  // 6
  LeFloat scale[3];   // packed coordinate c on axis a means c x scale[a] + origin[a]
  LeFloat origin[3];
  LeFloat radius;
  LeFloat eye_position[3];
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
static_assert(sizeof(MdlHeader) == 84);
static_assert(offsetof(MdlHeader, scale) == 8 && offsetof(MdlHeader, origin) == 20);
static_assert(offsetof(MdlHeader, num_skins) == 48 && offsetof(MdlHeader, num_frames) == 68);
static_assert(offsetof(MdlHeader, size) == 80);

constexpr int32_t MDL_VERSION = 6;
constexpr int32_t MDL_DATA_START = 84;  // the first skin

// One per vertex, after the skins.
struct MdlTexCoord {
  LeInt32 on_seam;  // non-zero: on the seam between the skin's front and back halves
  LeInt32 s;        // skin column
  LeInt32 t;        // skin row
};
static_assert(sizeof(MdlTexCoord) == 12);

// One per triangle, after the texture coordinates.
struct MdlTriangle {
  LeInt32 faces_front;  // 0: the triangle takes its seam vertices from the back half
  LeInt32 vertex[3];
};
static_assert(sizeof(MdlTriangle) == 16);

// A packed vertex (and a bounding-box corner): three coordinate bytes, a normal index.
struct MdlVertex {
  uint8_t v[3];
  uint8_t normal;
};
static_assert(sizeof(MdlVertex) == 4);

// The sizes of the variable parts, in bytes.
constexpr uint32_t MDL_TEXCOORD_BYTES = sizeof(MdlTexCoord);
constexpr uint32_t MDL_TRIANGLE_BYTES = sizeof(MdlTriangle);
constexpr uint32_t MDL_VERTEX_BYTES = sizeof(MdlVertex);
// A simple frame after its type word: bounding box minimum and maximum, 16-byte name,
// then num_verts vertices.
constexpr uint32_t MDL_FRAME_HEAD_BYTES = 2 * MDL_VERTEX_BYTES + 16;
// A frame group after its type word: its frame count and bounding box; then one float
// interval per frame and the frames.
constexpr uint32_t MDL_GROUP_HEAD_BYTES = 4 + 2 * MDL_VERTEX_BYTES;
