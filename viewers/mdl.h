// The MDL model ("IDPO", version 6): its fixed-layout records, the limits of the viewer,
// and the walk over a model's variable parts (skins, frames) shared by the check that
// refuses a damaged model and the views that read a checked one.
#pragma once

#include <cstddef>
#include <cstdint>

// At entry offset 0. All integers little-endian, floats 32-bit IEEE singles; the field
// widths are the file's, so the record can be read straight from it.
struct MdlHeader {
  char ident[4];  // "IDPO"
  int32_t version;  // 6
  float scale[3];   // packed coordinate c on axis a means c x scale[a] + origin[a]
  float origin[3];
  float radius;           // not used
  float eye_position[3];  // not used
  int32_t num_skins;
  int32_t skin_width;
  int32_t skin_height;
  int32_t num_verts;
  int32_t num_tris;
  int32_t num_frames;
  int32_t sync_type;  // not used
  int32_t flags;      // not used
  float size;         // not used, and not read
};
static_assert(sizeof(MdlHeader) == 84);
static_assert(offsetof(MdlHeader, scale) == 8 && offsetof(MdlHeader, origin) == 20);
static_assert(offsetof(MdlHeader, num_skins) == 48 && offsetof(MdlHeader, num_frames) == 68);
static_assert(offsetof(MdlHeader, size) == 80);

// The viewer reads the header up to the flags; the last field is never used.
constexpr uint16_t MDL_HEADER_READ = 82;
constexpr int32_t MDL_DATA_START = 84;
constexpr int32_t MDL_VERSION = 6;

// One per vertex, after the skins.
struct MdlTexCoord {
  int32_t on_seam;  // non-zero: on the seam between the skin's front and back halves
  int32_t s;        // skin column
  int32_t t;        // skin row
};
static_assert(sizeof(MdlTexCoord) == 12);

// One per triangle, after the texture coordinates.
struct MdlTriangle {
  int32_t faces_front;  // 0: the triangle takes its seam vertices from the back half
  int32_t vertex[3];
};
static_assert(sizeof(MdlTriangle) == 16);

// A packed vertex (and a bounding-box corner): three coordinate bytes, a normal index.
struct MdlVertex {
  uint8_t v[3];
  uint8_t normal;  // read, never used: there is no lighting
};
static_assert(sizeof(MdlVertex) == 4);

// A simple frame after its type word: bounding box, name, then num_verts MdlVertex.
constexpr int32_t MDL_FRAME_HEAD = 4 + 4 + 16;

// The buffers are sized and read with 16-bit byte counts: num_verts x 12 and
// num_tris x 16 must fit.
constexpr int32_t MDL_MAX_VERTS = 5461;
constexpr int32_t MDL_MAX_TRIS = 4095;
// Skins are shown (and used as textures) at most this large, one screen.
constexpr int32_t MDL_MAX_SKIN_WIDTH = 320, MDL_MAX_SKIN_HEIGHT = 200;

// Why a model is refused, with the figures that the one-line message shows.
enum MdlFault : uint16_t {
  MDL_FINE,
  MDL_TOO_MANY_VERTS,   // a: num_verts
  MDL_TOO_MANY_TRIS,    // a: num_tris
  MDL_NO_SKINS,         // a: num_skins
  MDL_NO_FRAMES,        // a: num_frames
  MDL_BAD_SKIN_SIZE,    // a x b
  MDL_EMPTY_SKIN_GROUP, // skin a (from 1) has b pictures
  MDL_BAD_VERTEX,       // face a (from 1) uses vertex b of c
  MDL_EMPTY_FRAME_GROUP,// frame a (from 1) has b frames
  MDL_DATA_ENDS,        // the entry holds a bytes
};
struct MdlRefusal {
  MdlFault fault;
  int32_t a, b, c;
};

// The checks a model passes before either view opens: counts in range, every vertex
// index below num_verts, every skin and frame group holding at least one picture or
// frame, and all the data the counts call for inside the entry. MDL_FINE when it passes.
MdlRefusal check_model(uint16_t index, const MdlHeader& header);

// Position the pack at entry offset 84 and step over the first `count` skins, by their
// real size (a group: its count, intervals and pictures). The header must have passed
// check_model.
void skip_skins(uint16_t index, const MdlHeader& header, int32_t count);
// From the start of a skin (its group word) to its picture: a group's first, after its
// count and intervals.
void skip_to_first_picture(int16_t handle);
// From the start of a frame (its type word), to the start of the next: a simple frame
// or a group with its count, bounding box, intervals and sub-frames.
void skip_frame(int16_t handle, const MdlHeader& header);
