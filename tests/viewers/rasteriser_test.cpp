// The textured-triangle filler on host buffers of exactly 64,000 bytes (so a write or
// read past either shows under the sanitizers): its edge cases as one table, a golden
// checksum of a fixed set of triangles, and the same pixels in both windings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "viewers/fill_textured_triangle.h"

namespace {

constexpr uint8_t UNTOUCHED = 0xEE;  // no texel has this value

// Texel (row, column): different along rows and columns, never UNTOUCHED.
uint8_t texel(int row, int column) { return uint8_t((row * 7 + column * 3) % 200 + 1); }

std::vector<uint8_t> test_texture() {
  std::vector<uint8_t> t(64000);
  for (int r = 0; r < 200; ++r)
    for (int c = 0; c < 320; ++c) t[size_t(r * 320 + c)] = texel(r, c);
  return t;
}

struct Vertex {
  int16_t x, y, s, t;
};
struct Triangle {
  Vertex v[3];
};

void fill(const Triangle& tri, const std::vector<uint8_t>& texture, std::vector<uint8_t>& target) {
  const Vertex* v = tri.v;
  fill_textured_triangle(v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y, v[0].s, v[0].t, v[1].s, v[1].t, v[2].s,
                         v[2].t, texture.data(), target.data());
}

std::vector<uint8_t> filled(const Triangle& tri) {
  static const std::vector<uint8_t> texture = test_texture();
  std::vector<uint8_t> target(64000, UNTOUCHED);
  fill(tri, texture, target);
  return target;
}

// The written columns of each row, which must be one run: row -> (first, last).
using Spans = std::vector<std::pair<int, std::pair<int, int>>>;
Spans spans_of(const std::vector<uint8_t>& frame) {
  Spans out;
  for (int y = 0; y < 200; ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < 320; ++x)
      if (frame[size_t(y * 320 + x)] != UNTOUCHED) {
        if (first < 0) first = x;
        EXPECT_TRUE(last < 0 || last == x - 1) << "row " << y << " has a gap before column " << x;
        last = x;
      }
    if (first >= 0) out.push_back({y, {first, last}});
  }
  return out;
}

Spans rows(int from, int to, int (*left)(int), int (*right)(int)) {
  Spans out;
  for (int y = from; y <= to; ++y) out.push_back({y, {left(y), right(y)}});
  return out;
}

struct EdgeCase {
  const char* what;
  Triangle triangle;
  Spans expected;
};

TEST(FillTexturedTriangle, EdgeCases) {
  const EdgeCase cases[] = {
      {"three vertices on one row", {{{10, 50, 0, 0}, {100, 50, 9, 0}, {60, 50, 4, 9}}}, {}},
      // The top edge is horizontal: its row is the end row of the other two edges.
      {"one horizontal edge",
       {{{10, 20, 0, 0}, {50, 20, 40, 0}, {30, 40, 20, 20}}},
       rows(20, 39, [](int y) { return 10 + (y - 20); }, [](int y) { return 50 - (y - 20); })},
      // The apex row's extremes coincide: nothing there.
      {"pointed top",
       {{{30, 10, 0, 0}, {10, 30, 0, 20}, {50, 30, 40, 20}}},
       rows(11, 30, [](int y) { return 30 - (y - 10); }, [](int y) { return 30 + (y - 10); })},
      {"above row 0", {{{10, -30, 0, 0}, {50, -30, 9, 0}, {30, -5, 4, 9}}}, {}},
      {"below row 199", {{{10, 205, 0, 0}, {50, 230, 9, 0}, {30, 260, 4, 9}}}, {}},
      {"crossing the top",
       {{{10, -20, 0, 0}, {90, -20, 80, 0}, {50, 20, 40, 40}}},
       rows(0, 19, [](int y) { return 10 + (y + 20); }, [](int y) { return 90 - (y + 20); })},
      {"crossing the bottom",
       {{{10, 180, 0, 0}, {90, 180, 80, 0}, {50, 220, 40, 40}}},
       rows(180, 199, [](int y) { return 10 + (y - 180); }, [](int y) { return 90 - (y - 180); })},
      {"left of column 0",
       {{{-40, 10, 0, 0}, {40, 10, 80, 0}, {-40, 50, 0, 40}}},
       // Rows whose right end is left of column 0 as well show nothing.
       rows(10, 30, [](int) { return 0; }, [](int y) { return 40 - 2 * (y - 10); })},
      {"past column 319",
       {{{280, 10, 0, 0}, {360, 10, 80, 0}, {280, 50, 0, 40}}},
       rows(10, 49, [](int) { return 280; }, [](int y) { return std::min(319, 360 - 2 * (y - 10)); })},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Spans got = spans_of(filled(c.triangle));
    // The run ends of every row, apart from the one-pixel rounding of the slanted edges.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, c.expected[i].first);
      EXPECT_NEAR(got[i].second.first, c.expected[i].second.first, 1) << "row " << got[i].first;
      EXPECT_NEAR(got[i].second.second, c.expected[i].second.second, 1) << "row " << got[i].first;
    }
  }
}

// A triangle cut at an edge of the screen shows what the whole one shows there: the rows
// above the top and the columns left of column 0 move the texture on as if drawn.
TEST(FillTexturedTriangle, ClippedTrianglesShowTheTextureOfTheWholeOne) {
  struct Shift {
    const char* what;
    Triangle clipped;
    int dx, dy;  // the whole triangle is the clipped one moved by (dx, dy)
  };
  const Shift shifts[] = {
      {"top", {{{10, -20, 0, 0}, {90, -20, 80, 3}, {50, 20, 40, 40}}}, 0, 60},
      {"bottom", {{{10, 170, 5, 0}, {90, 180, 80, 0}, {50, 230, 40, 40}}}, 0, -80},
      {"left", {{{-40, 10, 0, 0}, {40, 12, 80, 0}, {-35, 50, 0, 40}}}, 60, 0},
      {"right", {{{280, 10, 0, 0}, {360, 10, 80, 7}, {285, 50, 3, 40}}}, -60, 0},
  };
  for (const Shift& sh : shifts) {
    SCOPED_TRACE(sh.what);
    Triangle whole = sh.clipped;
    for (Vertex& v : whole.v) {
      v.x = int16_t(v.x + sh.dx);
      v.y = int16_t(v.y + sh.dy);
    }
    const std::vector<uint8_t> a = filled(sh.clipped), b = filled(whole);
    int compared = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const int wx = x + sh.dx, wy = y + sh.dy;
        const uint8_t got = a[size_t(y * 320 + x)];
        if (wx < 0 || wx >= 320 || wy < 0 || wy >= 200) {
          continue;
        }
        ASSERT_EQ(got, b[size_t(wy * 320 + wx)]) << x << "," << y;
        compared += got != UNTOUCHED;
      }
    EXPECT_GT(compared, 300);
  }
}

TEST(FillTexturedTriangle, SpanRules) {
  // Row 10 runs from column 0 (s 0) to column 9 (s 20): both ends are filled, ten
  // pixels, s steps by 2, and the last pixel stops a step short of s 20.
  const std::vector<uint8_t> a = filled({{{0, 10, 0, 0}, {9, 10, 20, 0}, {0, 12, 0, 0}}});
  for (int x = 0; x <= 9; ++x) EXPECT_EQ(a[size_t(10 * 320 + x)], texel(0, 2 * x)) << x;
  EXPECT_EQ(a[10 * 320 + 10], UNTOUCHED);

  // The texture row is taken mod 256: t 260 is row 4.
  const std::vector<uint8_t> b = filled({{{20, 30, 5, 260}, {60, 30, 5, 260}, {20, 50, 5, 260}}});
  for (int x = 20; x < 58; ++x) EXPECT_EQ(b[size_t(31 * 320 + x)], texel(4, 5)) << x;

  // Every texel value is written, 0 included.
  std::vector<uint8_t> zeros(64000, 0), target(64000, UNTOUCHED);
  fill_textured_triangle(0, 0, 319, 0, 0, 199, 0, 0, 10, 0, 0, 10, zeros.data(), target.data());
  EXPECT_EQ(target[0], 0);
  EXPECT_EQ(target[100 * 320 + 100], 0);
}

// On row 10 two edges reach column 20 with different s (one walked to its end, one
// starting there): the edge walked first keeps the row's right end.
TEST(FillTexturedTriangle, TieGoesToTheEdgeWalkedFirst) {
  const Vertex p0{0, 0, 0, 0}, p1{20, 10, 7, 0}, p2{0, 20, 0, 0};
  const std::vector<uint8_t> given = filled({{p0, p1, p2}}), reversed = filled({{p0, p2, p1}});
  // Edge p0-p1 arrives with s 6 (7 x 65536 / 10 truncated, ten times); edge p1-p2 starts
  // at 7. The span's last pixel is s_right x 20 / 21.
  EXPECT_EQ(given[10 * 320 + 20], texel(0, 5));
  EXPECT_EQ(reversed[10 * 320 + 20], texel(0, 6));
}

// A fixed set of triangles of every kind (large, thin, clipped on each side, off the
// screen, overlapping, with wide texture steps), drawn one over another.
std::vector<Triangle> fixed_triangles() {
  std::vector<Triangle> out = {
      {{{160, 0, 0, 0}, {319, 199, 319, 199}, {0, 199, 0, 199}}},
      {{{-100, -50, 0, 0}, {420, 60, 319, 30}, {100, 260, 100, 199}}},
      {{{5, 5, 300, 190}, {6, 190, 10, 10}, {7, 100, 150, 5}}},
      {{{300, 20, 1, 1}, {20, 22, 318, 2}, {160, 24, 160, 198}}},
      {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
      {{{50, 300, 0, 0}, {90, 250, 9, 9}, {70, 210, 5, 5}}},
  };
  uint32_t s = 12345;
  auto next = [&](int low, int high) {
    s = s * 1664525u + 1013904223u;
    return int16_t(low + int((s >> 8) % uint32_t(high - low + 1)));
  };
  for (int i = 0; i < 60; ++i) {
    Triangle t{};
    for (Vertex& v : t.v) v = {next(-60, 380), next(-40, 240), next(0, 319), next(0, 199)};
    out.push_back(t);
  }
  return out;
}

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

TEST(FillTexturedTriangle, GoldenFrameOfAFixedSet) {
  const std::vector<uint8_t> texture = test_texture();
  std::vector<uint8_t> target(64000, 0);
  for (const Triangle& t : fixed_triangles()) fill(t, texture, target);
  // Taken from this filler once its picture had been looked at (the set drawn to a
  // PNG: straight edges, the texture continuous across each triangle, the cut at the
  // screen's edges) and its edge cases above had passed. A change of any rule of the
  // walk or the spans changes it.
  EXPECT_EQ(fnv1a(target), 0xd64f8ba9c7fc3567ull) << std::hex << fnv1a(target);
}

// Coverage does not depend on the winding: each row's extremes are the smallest and
// largest column over all edges.
TEST(FillTexturedTriangle, BothWindingsCoverTheSamePixels) {
  uint32_t s = 99;
  auto next = [&](int low, int high) {
    s = s * 1103515245u + 12345u;
    return int16_t(low + int((s >> 8) % uint32_t(high - low + 1)));
  };
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    Triangle t{};
    for (Vertex& v : t.v) v = {next(-50, 370), next(-30, 230), next(0, 319), next(0, 199)};
    const std::vector<uint8_t> a = filled(t), b = filled({{t.v[0], t.v[2], t.v[1]}});
    for (size_t p = 0; p < a.size(); ++p) ASSERT_EQ(a[p] == UNTOUCHED, b[p] == UNTOUCHED) << p;
  }
}

// Where no tie decides, both windings give the same texels as well. With the vertices a
// power-of-two number of rows apart, every edge arrives exactly at its end vertex, so
// edges meeting at a vertex agree there; between vertex rows only two edges cross a
// row, and where they meet the row is a single column, which is not drawn.
TEST(FillTexturedTriangle, BothWindingsGiveTheSameTexelsWhereNoTieDecides) {
  uint32_t s = 7;
  auto next = [&](int low, int high) {
    s = s * 1103515245u + 12345u;
    return int16_t(low + int((s >> 8) % uint32_t(high - low + 1)));
  };
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    const int16_t d = int16_t(1 << next(0, 6)), top = next(-40, 200);
    Triangle t{};
    const int16_t ys[3] = {top, int16_t(top + d), int16_t(top + 2 * d)};
    for (int k = 0; k < 3; ++k) t.v[k] = {next(-50, 370), ys[k], next(0, 319), next(0, 199)};
    std::swap(t.v[0], t.v[next(0, 2)]);  // any vertex first
    const std::vector<uint8_t> a = filled(t), b = filled({{t.v[0], t.v[2], t.v[1]}});
    ASSERT_EQ(a, b);
  }
}

}  // namespace
