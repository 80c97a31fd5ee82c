// The frame load of the model view: everything the current frame's picture needs, read
// again from the pack at every change of frame and of either flag (F1, F2). The frames
// of a frame group are its members, stepped through as frames.
#include <cmath>

#include "pack/pack_state.h"
#include "support/primitives.h"
#include "viewers/model_view.h"
#include "viewers/picture.h"

namespace {

constexpr float NORMALISED_SIZE = 180.0f;
constexpr double PI = 3.14159265358979323846;

// Truncated towards zero to 16 bits; values beyond the range stop at its ends (and a
// value that is no number counts as 0), so the conversion is defined for any float.
int32_t truncate_to_16_bits(float value) {
  if (!(value > -32769.0f)) return value < 0 ? -32768 : 0;
  if (!(value < 32768.0f)) return 32767;
  return int32_t(value);
}

// The largest truncated magnitude of the six bounding-box coordinates; a frame whose
// box lies within one unit of the origin has 0 there, and is then left at its size.
float normalisation_factor(const MdlHeader& h, const MdlVertex (&box)[2]) {
  int32_t m = 0;
  for (const MdlVertex& corner : box)
    for (int a = 0; a < 3; ++a) {
      const int32_t c = truncate_to_16_bits(float(corner.v[a]) * h.scale[a] + h.origin[a]);
      const int32_t magnitude = c < 0 ? -c : c;
      if (magnitude > m) m = magnitude;
    }
  return m == 0 ? 1.0f : NORMALISED_SIZE / float(m);
}

void centre_vertices(ViewVertex* vertices, int16_t count) {
  if (count <= 0) return;
  ViewVertex low = vertices[0], high = vertices[0];
  for (int16_t i = 1; i < count; ++i) {
    const ViewVertex& p = vertices[i];
    if (p.x < low.x) low.x = p.x;
    if (p.y < low.y) low.y = p.y;
    if (p.z < low.z) low.z = p.z;
    if (p.x > high.x) high.x = p.x;
    if (p.y > high.y) high.y = p.y;
    if (p.z > high.z) high.z = p.z;
  }
  translate_vertices(-(high.x + low.x) / 2, -(high.y + low.y) / 2, -(high.z + low.z) / 2, vertices, count);
}

}  // namespace

void load_model_frame() {
  ModelView& v = model_view;
  const MdlHeader& h = v.header;
  const int16_t handle = pack_state.handle;

  // Skin 0 (a group's first picture) at the top-left of the skin buffer, reduced as the
  // skin view shows it.
  const PictureSource source = entry_source(v.index);
  skip_skins(v.index, h, 0);
  skip_to_first_picture(handle);
  const int32_t skin_at = dos_lseek(handle, 0, DOS_SEEK_CUR) - source.file_pos;
  draw_reduced_picture(source, skin_at, h.skin_width, h.skin_height, v.skin_reduction, far_bytes(v.skin));

  skip_skins(v.index, h, h.num_skins);
  const int16_t verts = int16_t(h.num_verts), tris = int16_t(h.num_tris);
  dos_read(handle, v.texcoords, uint16_t(verts * sizeof(MdlTexCoord)));
  dos_read(handle, v.triangles, uint16_t(tris * sizeof(MdlTriangle)));

  seek_frame_member(handle, h, v.frame);
  MdlVertex box[2] = {};
  dos_read(handle, box, sizeof box);
  dos_lseek(handle, 16, DOS_SEEK_CUR);  // the frame's name
  dos_read(handle, v.packed, uint16_t(verts * sizeof(MdlVertex)));

  const float k = normalisation_factor(h, box);
  for (int16_t i = 0; i < verts; ++i) {
    float p[3];
    for (int a = 0; a < 3; ++a) {
      p[a] = float(v.packed[i].v[a]) * h.scale[a] + h.origin[a];
      if (v.normalise) p[a] *= k;
    }
    // Model x is forward, y left, z up; the view looks at the model's front. (y, z, x)
    // is a rotation, so the model's left is on the viewer's right, as when facing it.
    v.model_vertices[i] = ViewVertex{p[1], p[2], p[0]};
  }
  if (v.centre) centre_vertices(v.model_vertices, verts);

  for (int16_t i = 0; i < tris; ++i) draw_order[i] = uint16_t(i);
  for (int16_t step = 0; step < ANGLE_STEPS; ++step) {
    const double radians = step * 5 * PI / 180;
    sine_table[step] = float(std::sin(radians));
    cosine_table[step] = float(std::cos(radians));
  }
  eye_distance = EYE_START;
  render_model(v.rot_x, v.rot_y, v.rot_z, v.model_vertices, v.texcoords, v.triangles, h, v.depth_keys,
               v.view_vertices, v.skin, v.back, v.skin_reduction);
  copy_frame(v.back, MK_FP(GRAPHICS_SEGMENT, 0));
}
