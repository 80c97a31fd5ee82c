// The MDL model in the viewer: the viewer's limits, and the walk over a model's variable
// parts (skins, frames) shared by the check that refuses a damaged model and the views
// that read a checked one. The records are the format's (formats/mdl.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/mdl.h"

// The viewer reads the header up to the flags; the last field is never used.
constexpr uint16_t MDL_HEADER_READ = 82;

// The buffers are sized and read with 16-bit byte counts: num_verts x 12 and
// num_tris x 16 must fit.
constexpr int32_t MDL_MAX_VERTS = 5461;
constexpr int32_t MDL_MAX_TRIS = 4095;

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
// From the start of the frames: how many frames the model view steps through, a
// group's members each counted as a frame.
int32_t count_frame_members(int16_t handle, const MdlHeader& header);
// From the start of the frames to frame member `member` (from 1, as counted above): the
// handle is left at its bounding box, where a simple frame's data begins after its type.
void seek_frame_member(int16_t handle, const MdlHeader& header, int32_t member);
