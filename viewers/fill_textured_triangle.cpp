#include "viewers/fill_textured_triangle.h"

namespace {

constexpr int16_t ROWS = 200, COLUMNS = 320;
constexpr int16_t LEFT_RESET = 32767, RIGHT_RESET = -32767;

// Per screen row: the leftmost and rightmost column any edge reached, with the texture
// coordinates (s, t) that edge had there. Reset before every triangle; the coordinate
// pairs are not cleared, since a row is drawn only where both extremes were set.
struct EdgeTable {
  int16_t x_left[ROWS];
  int16_t x_right[ROWS];
  int16_t uv_left[ROWS][2];
  int16_t uv_right[ROWS][2];
};

EdgeTable edge_table;

// The 32-bit registers of the fixed-point arithmetic wrap around; unsigned adds keep
// that wrap defined here.
inline int32_t wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrap_mul(int32_t a, int32_t n) { return int32_t(uint32_t(a) * uint32_t(n)); }

// 16.16 of a 16-bit difference over a count, truncated towards zero.
inline int32_t fixed_step(int16_t difference, int32_t count) { return int32_t(difference) * 65536 / count; }

void walk_edge(int16_t xa, int16_t ya, int16_t sa, int16_t ta, int16_t xb, int16_t yb, int16_t sb, int16_t tb) {
  if (ya == yb) return;
  if (ya > yb) {
    int16_t swap;
    swap = xa, xa = xb, xb = swap;
    swap = ya, ya = yb, yb = swap;
    swap = sa, sa = sb, sb = swap;
    swap = ta, ta = tb, tb = swap;
  }
  const int32_t dy = int32_t(yb) - ya;
  const int32_t x_step = fixed_step(int16_t(xb - xa), dy);
  const int32_t s_step = fixed_step(int16_t(sb - sa), dy);
  const int32_t t_step = fixed_step(int16_t(tb - ta), dy);
  // Rows above the screen are stepped over in one go: the running values there are
  // what as many single steps would give, the table untouched.
  const int32_t first = ya < 0 ? 0 : ya;
  const int32_t last = yb > ROWS - 1 ? ROWS - 1 : yb;
  const int32_t skipped = first - ya;
  int32_t x = wrap_add(int32_t(xa) * 65536, wrap_mul(x_step, skipped));
  int32_t s = wrap_add(int32_t(sa) * 65536, wrap_mul(s_step, skipped));
  int32_t t = wrap_add(int32_t(ta) * 65536, wrap_mul(t_step, skipped));
  EdgeTable& e = edge_table;
  for (int32_t y = first; y <= last; ++y) {
    const int16_t xi = int16_t(x >> 16);
    // Strict tests: on equal columns the edge walked first keeps the row.
    if (xi < e.x_left[y]) {
      e.x_left[y] = xi;
      e.uv_left[y][0] = int16_t(s >> 16);
      e.uv_left[y][1] = int16_t(t >> 16);
    }
    if (xi > e.x_right[y]) {
      e.x_right[y] = xi;
      e.uv_right[y][0] = int16_t(s >> 16);
      e.uv_right[y][1] = int16_t(t >> 16);
    }
    x = wrap_add(x, x_step);
    s = wrap_add(s, s_step);
    t = wrap_add(t, t_step);
  }
}

void draw_span(int16_t y, int16_t xl, int16_t xr, int16_t sl, int16_t tl, int16_t sr, int16_t tr,
               const uint8_t* texture, uint8_t* target) {
  // Both end columns are filled, so the last pixel stops one step short of (sr, tr).
  const int32_t n = int32_t(xr) - xl + 1;
  const int32_t s_step = fixed_step(int16_t(sr - sl), n);
  const int32_t t_step = fixed_step(int16_t(tr - tl), n);
  int32_t s = int32_t(sl) * 65536, t = int32_t(tl) * 65536;
  int32_t first = xl;
  if (first < 0) {
    // Columns left of the screen still move the texture on, as if they were drawn.
    s = wrap_add(s, wrap_mul(s_step, -first));
    t = wrap_add(t, wrap_mul(t_step, -first));
    first = 0;
  }
  const int32_t last = xr > COLUMNS - 1 ? COLUMNS - 1 : xr;
  uint8_t* out = target + (y << 8) + (y << 6);
  for (int32_t x = first; x <= last; ++x) {
    const uint32_t row = (uint32_t(t) >> 16) & 0xFF;
    const uint32_t column = uint32_t(s) >> 16;
    out[x] = texture[(row << 8) + (row << 6) + column];
    s = wrap_add(s, s_step);
    t = wrap_add(t, t_step);
  }
}

int16_t clamp_row(int16_t y) { return y < 0 ? int16_t(0) : y > ROWS - 1 ? int16_t(ROWS - 1) : y; }

}  // namespace

void fill_textured_triangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t s0,
                            int16_t t0, int16_t s1, int16_t t1, int16_t s2, int16_t t2, const uint8_t* texture,
                            uint8_t* target) {
  int16_t ymin = y0, ymax = y0;
  if (y1 < ymin) ymin = y1;
  if (y2 < ymin) ymin = y2;
  if (y1 > ymax) ymax = y1;
  if (y2 > ymax) ymax = y2;
  ymin = clamp_row(ymin);
  ymax = clamp_row(ymax);

  // The extremes are reset on the rows of the clamped extent: the only rows that this
  // triangle's edges write and its spans read.
  EdgeTable& e = edge_table;
  for (int16_t y = ymin; y <= ymax; ++y) {
    e.x_left[y] = LEFT_RESET;
    e.x_right[y] = RIGHT_RESET;
  }
  walk_edge(x0, y0, s0, t0, x1, y1, s1, t1);
  walk_edge(x1, y1, s1, t1, x2, y2, s2, t2);
  walk_edge(x2, y2, s2, t2, x0, y0, s0, t0);

  for (int16_t y = ymin; y <= ymax; ++y)
    if (e.x_left[y] < e.x_right[y])
      draw_span(y, e.x_left[y], e.x_right[y], e.uv_left[y][0], e.uv_left[y][1], e.uv_right[y][0], e.uv_right[y][1],
                texture, target);
}
