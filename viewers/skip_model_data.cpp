// Stepping over a checked model's skins and frames by their real sizes.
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

void skip_frame(int16_t handle, const MdlHeader& h) {
  const int32_t simple_frame = int32_t(MDL_FRAME_HEAD_BYTES) + h.num_verts * int32_t(MDL_VERTEX_BYTES);
  int32_t type = 0;
  dos_read(handle, &type, 4);
  if (type == 0) {
    dos_lseek(handle, simple_frame, DOS_SEEK_CUR);
    return;
  }
  // A group: its count, bounding box (minimum and maximum) and one interval per
  // sub-frame, then the sub-frames, each laid out as a simple frame.
  int32_t n = 0;
  dos_read(handle, &n, 4);
  dos_lseek(handle, 8 + n * 4 + n * simple_frame, DOS_SEEK_CUR);
}
