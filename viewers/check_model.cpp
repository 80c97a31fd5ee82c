// The walk over a whole model before it is shown: every count and size from the file
// is bounded here, so the views that follow may size their buffers and seek by them.
#include <cstring>

#include "pack/pack_state.h"
#include "platform/pc.h"
#include "support/entry_bytes_in_file.h"
#include "viewers/mdl.h"

namespace {

struct Walk {
  int16_t handle;
  int32_t file_pos;
  int64_t available;
  int64_t at;  // entry offset of the next byte
};

// A 32-bit word at the walk's position, if the entry holds it.
bool read_word(Walk& w, int32_t& value) {
  if (w.at + 4 > w.available) return false;
  value = 0;
  dos_lseek(w.handle, int32_t(w.file_pos + w.at), DOS_SEEK_SET);
  dos_read(w.handle, &value, 4);
  w.at += 4;
  return true;
}

bool step(Walk& w, int64_t bytes) {
  w.at += bytes;
  return w.at <= w.available;
}

MdlRefusal refuse(MdlFault fault, int32_t a, int32_t b = 0, int32_t c = 0) { return MdlRefusal{fault, a, b, c}; }

}  // namespace

MdlRefusal check_model(uint16_t index, const MdlHeader& h) {
  // The walk ends at the entry's end or the pack file's, whichever comes first. An entry
  // shorter than its header has 0 in the fields it lacks: its counts mean nothing.
  const PackEntry& e = pack_state.entries[index];
  Walk w{pack_state.handle, e.file_pos, entry_bytes_in_file(pack_state.handle, e.file_pos, e.file_len), 0};
  auto ends = [&] { return refuse(MDL_DATA_ENDS, int32_t(w.available)); };
  if (!step(w, MDL_DATA_START)) return ends();

  if (h.num_verts < 0 || h.num_verts > MDL_MAX_VERTS) return refuse(MDL_TOO_MANY_VERTS, h.num_verts);
  if (h.num_tris < 0 || h.num_tris > MDL_MAX_TRIS) return refuse(MDL_TOO_MANY_TRIS, h.num_tris);
  if (h.num_skins < 1) return refuse(MDL_NO_SKINS, h.num_skins);
  if (h.num_frames < 1) return refuse(MDL_NO_FRAMES, h.num_frames);
  if (h.skin_width < 0 || h.skin_height < 0) return refuse(MDL_BAD_SKIN_SIZE, h.skin_width, h.skin_height);

  // Every skin holds at least one picture: one larger than the entry ends the walk
  // here, and keeps the products below in range.
  const int64_t picture = int64_t(h.skin_width) * h.skin_height;
  if (picture > w.available) return ends();
  for (int32_t i = 0; i < h.num_skins; ++i) {
    int32_t group = 0, n = 1;
    if (!read_word(w, group)) return ends();
    if (group != 0) {
      if (!read_word(w, n)) return ends();
      if (n < 1) return refuse(MDL_EMPTY_SKIN_GROUP, i + 1, n);
    }
    if (!step(w, (group != 0 ? 4 * int64_t(n) : 0) + n * picture)) return ends();
  }

  if (!step(w, int64_t(h.num_verts) * int64_t(sizeof(MdlTexCoord)))) return ends();
  if (w.at + int64_t(h.num_tris) * int64_t(sizeof(MdlTriangle)) > w.available) return ends();
  dos_lseek(w.handle, int32_t(w.file_pos + w.at), DOS_SEEK_SET);
  for (int32_t i = 0; i < h.num_tris; ++i) {
    MdlTriangle t{};
    dos_read(w.handle, &t, sizeof t);
    for (int32_t v : t.vertex)
      if (v < 0 || v >= h.num_verts) return refuse(MDL_BAD_VERTEX, i + 1, v, h.num_verts);
  }
  w.at += int64_t(h.num_tris) * int64_t(sizeof(MdlTriangle));

  const int64_t simple_frame = int64_t(MDL_FRAME_HEAD_BYTES) + MDL_VERTEX_BYTES * int64_t(h.num_verts);
  for (int32_t i = 0; i < h.num_frames; ++i) {
    int32_t type = 0;
    if (!read_word(w, type)) return ends();
    if (type == 0) {
      if (!step(w, simple_frame)) return ends();
      continue;
    }
    int32_t n = 0;
    if (!read_word(w, n)) return ends();
    if (n < 1) return refuse(MDL_EMPTY_FRAME_GROUP, i + 1, n);
    // The group's bounding box and intervals, then its sub-frames.
    if (!step(w, 8 + 4 * int64_t(n) + n * simple_frame)) return ends();
  }
  return refuse(MDL_FINE, 0);
}
