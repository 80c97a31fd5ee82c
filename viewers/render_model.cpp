#include <cstring>

#include "support/primitives.h"
#include "viewers/fill_textured_triangle.h"
#include "viewers/model_view.h"

namespace {

constexpr float PROJECTION_SCALE = 256.0f;
constexpr float AXIS_COLUMN = 160.0f, AXIS_ROW = 100.0f;

// Every view vertex turned about X, then Y, then Z, each step on the last one's result.
void rotate(ViewVertex* vertices, int16_t count, int16_t a, int16_t b, int16_t g) {
  const float ca = cosine_table[a], sa = sine_table[a];
  const float cb = cosine_table[b], sb = sine_table[b];
  const float cg = cosine_table[g], sg = sine_table[g];
  for (int16_t i = 0; i < count; ++i) {
    ViewVertex& p = vertices[i];
    const float y1 = p.y * ca - p.z * sa;
    const float z1 = p.z * ca + p.y * sa;
    const float z2 = z1 * cb - p.x * sb;
    const float x1 = p.x * cb + z1 * sb;
    const float x2 = x1 * cg - y1 * sg;
    const float y2 = y1 * cg + x1 * sg;
    p = ViewVertex{x2, y2, z2};
  }
}

// Painter's order: ascending depth, far to near, sorted by exchanging neighbours that
// are out of order (strictly greater key first), so equal keys keep the order they had.
// It starts from the last picture's order, which a small turn hardly changes. Each
// triangle is moved down to its place in one sweep: that makes the same exchanges as
// the passes of a bubble sort, and so the same order, ties and keys that are no number
// included (such a key never moves, and nothing passes it), without the passes that
// only look.
void sort_draw_order(const float* keys, int16_t count) {
  for (int16_t i = 1; i < count; ++i) {
    const uint16_t moving = draw_order[i];
    const float key = keys[moving];
    int16_t k = i;
    for (; k > 0 && keys[draw_order[k - 1]] > key; --k) draw_order[k] = draw_order[k - 1];
    draw_order[k] = moving;
  }
}

// A vertex in front of the eye projected to the screen; false when it lies on or
// behind the eye or its point does not fit 16 bits.
bool project(const ViewVertex& p, int16_t& sx, int16_t& sy) {
  const float d = float(eye_distance) - p.z;
  if (!(d > 0)) return false;
  const float x = AXIS_COLUMN + p.x * PROJECTION_SCALE / d;
  const float y = AXIS_ROW - p.y * PROJECTION_SCALE / d;
  if (!(x > -32769.0f && x < 32768.0f && y > -32769.0f && y < 32768.0f)) return false;
  sx = int16_t(x);
  sy = int16_t(y);
  return true;
}

// The filler works on 16-bit differences: a triangle spanning more than that is left out.
bool spans_16_bits(int16_t a, int16_t b, int16_t c) {
  const int32_t low = a < b ? (a < c ? a : c) : (b < c ? b : c);
  const int32_t high = a > b ? (a > c ? a : c) : (b > c ? b : c);
  return high - low <= 32767;
}

int16_t clamp(int16_t value, int32_t high) {
  if (value < 0) return 0;
  return value > high ? int16_t(high) : value;
}

}  // namespace

void render_model(int16_t rot_x, int16_t rot_y, int16_t rot_z, const ViewVertex* model_vertices,
                  const MdlTexCoord* texcoords, const MdlTriangle* triangles, const MdlHeader& header,
                  float* depth_keys, ViewVertex* view_vertices, FarPtr skin, FarPtr back, int32_t skin_reduction) {
  const int16_t verts = int16_t(header.num_verts), tris = int16_t(header.num_tris);
  fill_bytes(back, 0, FRAME_BYTES);
  std::memcpy(view_vertices, model_vertices, size_t(verts) * sizeof(ViewVertex));
  rotate(view_vertices, verts, rot_x, rot_y, rot_z);

  for (int16_t i = 0; i < tris; ++i) {
    const LeInt32* v = triangles[i].vertex;
    // check_model refuses a model with an index outside the vertices; here such a
    // triangle would only get no key of meaning.
    float sum = 0;
    for (int c = 0; c < 3; ++c)
      if (v[c] >= 0 && v[c] < verts) sum += view_vertices[v[c]].z;
    depth_keys[i] = sum / 3;
  }
  sort_draw_order(depth_keys, tris);

  // The skin's last column and row: texture coordinates outside it are clamped onto
  // its edge, so no texel is read from beyond the picture. A reduced skin is addressed
  // by the coordinates divided by its factor.
  const int32_t reduction = skin_reduction > 1 ? skin_reduction : 1;
  const int32_t last_s = header.skin_width > 0 ? header.skin_width - 1 : 0;
  const int32_t last_t = header.skin_height > 0 ? header.skin_height - 1 : 0;
  const int16_t seam_shift = int16_t(header.skin_width >> 1);
  const uint8_t* texture = far_bytes(skin);
  uint8_t* target = far_bytes(back);
  for (int16_t n = 0; n < tris; ++n) {
    const MdlTriangle& t = triangles[draw_order[n]];
    int16_t x[3], y[3], s[3], u[3];
    bool shown = true;
    for (int c = 0; c < 3 && shown; ++c) {
      const int32_t vertex = t.vertex[c];
      shown = vertex >= 0 && vertex < verts && project(view_vertices[vertex], x[c], y[c]);
      if (!shown) break;
      const MdlTexCoord& tc = texcoords[vertex];
      s[c] = int16_t(tc.s);
      u[c] = int16_t(tc.t);
      if (t.faces_front == 0 && tc.on_seam != 0) s[c] = int16_t(s[c] + seam_shift);
      s[c] = int16_t(clamp(s[c], last_s) / reduction);
      u[c] = int16_t(clamp(u[c], last_t) / reduction);
    }
    if (!shown || !spans_16_bits(x[0], x[1], x[2]) || !spans_16_bits(y[0], y[1], y[2])) continue;
    fill_textured_triangle(x[0], y[0], x[1], y[1], x[2], y[2], s[0], u[0], s[1], u[1], s[2], u[2], texture, target);
  }
}
