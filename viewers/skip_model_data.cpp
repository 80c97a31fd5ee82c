// Stepping over a checked model's skins and frames by their real sizes, and to the frame
// members that the model view shows.
#include "pack/pack_state.h"
#include "platform/pc.h"
#include "viewers/mdl.h"

void skip_skins(uint16_t index, const MdlHeader& h, int32_t count) {
  const int16_t handle = pack_state.handle;
  dos_lseek(handle, pack_state.entries[index].file_pos + MDL_DATA_START, DOS_SEEK_SET);
  const int32_t picture = h.skin_width * h.skin_height;
  for (int32_t i = 0; i < count; ++i) {
    int32_t group = 0;
    dos_read(handle, &group, 4);
    if (group == 0) {
      dos_lseek(handle, picture, DOS_SEEK_CUR);
    } else {
      int32_t n = 0;
      dos_read(handle, &n, 4);
      dos_lseek(handle, n * 4 + n * picture, DOS_SEEK_CUR);
    }
  }
}

void skip_to_first_picture(int16_t handle) {
  int32_t group = 0;
  dos_read(handle, &group, 4);
  if (group != 0) {
    int32_t n = 0;
    dos_read(handle, &n, 4);
    dos_lseek(handle, n * 4, DOS_SEEK_CUR);
  }
}

int32_t count_frame_members(int16_t handle, const MdlHeader& h) {
  const int32_t simple_frame = int32_t(MDL_FRAME_HEAD_BYTES) + h.num_verts * int32_t(MDL_VERTEX_BYTES);
  int32_t members = 0;
  for (int32_t f = 0; f < h.num_frames; ++f) {
    int32_t type = 0;
    dos_read(handle, &type, 4);
    if (type == 0) {
      dos_lseek(handle, simple_frame, DOS_SEEK_CUR);
      ++members;
      continue;
    }
    int32_t n = 0;
    dos_read(handle, &n, 4);
    dos_lseek(handle, 8 + n * 4 + n * simple_frame, DOS_SEEK_CUR);
    members += n;
  }
  return members;
}

void seek_frame_member(int16_t handle, const MdlHeader& h, int32_t member) {
  const int32_t simple_frame = int32_t(MDL_FRAME_HEAD_BYTES) + h.num_verts * int32_t(MDL_VERTEX_BYTES);
  int32_t first = 1;  // the member number of the frame at hand
  for (int32_t f = 0; f < h.num_frames; ++f) {
    int32_t type = 0;
    dos_read(handle, &type, 4);
    if (type == 0) {
      if (member == first) return;
      dos_lseek(handle, simple_frame, DOS_SEEK_CUR);
      ++first;
      continue;
    }
    int32_t n = 0;
    dos_read(handle, &n, 4);
    if (member < first + n) {
      // Past the group's box and intervals to its member, each laid out as a simple frame.
      dos_lseek(handle, 8 + n * 4 + (member - first) * simple_frame, DOS_SEEK_CUR);
      return;
    }
    dos_lseek(handle, 8 + n * 4 + n * simple_frame, DOS_SEEK_CUR);
    first += n;
  }
}
