#include "tools/model_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/tool_io.h"

namespace model_writer {

namespace {

using Bytes = std::vector<uint8_t>;
constexpr double PI = 3.14159265358979323846;

void put_float(Bytes& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  tool_io::put_le32(out, bits);
}

struct Packing {
  float scale[3], origin[3];
};

// Scale and origin that put the smallest coordinate of all frames on byte 0 and the
// largest on byte 255, axis by axis.
Packing packing_of(const Model& m) {
  float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
  for (const FrameSlot& slot : m.frames)
    for (const Frame& f : slot.frames)
      for (const Point& p : f.points) {
        const float c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
          low[a] = std::min(low[a], c[a]);
          high[a] = std::max(high[a], c[a]);
        }
      }
  Packing k{};
  for (int a = 0; a < 3; ++a) {
    if (low[a] > high[a]) low[a] = high[a] = 0;
    k.scale[a] = high[a] > low[a] ? (high[a] - low[a]) / 255.0f : 1.0f;
    k.origin[a] = low[a];
  }
  return k;
}

struct Packed {
  uint8_t v[3];
};

Packed pack(const Packing& k, const Point& p) {
  const float c[3] = {p.x, p.y, p.z};
  Packed out{};
  for (int a = 0; a < 3; ++a) {
    const long b = std::lround((c[a] - k.origin[a]) / k.scale[a]);
    out.v[a] = uint8_t(std::clamp(b, 0L, 255L));
  }
  return out;
}

void put_frame(Bytes& out, const Packing& k, const Frame& f) {
  Packed low{{255, 255, 255}}, high{{0, 0, 0}};
  std::vector<Packed> packed;
  for (const Point& p : f.points) {
    packed.push_back(pack(k, p));
    for (int a = 0; a < 3; ++a) {
      low.v[a] = std::min(low.v[a], packed.back().v[a]);
      high.v[a] = std::max(high.v[a], packed.back().v[a]);
    }
  }
  for (const Packed& corner : {low, high}) out.insert(out.end(), {corner.v[0], corner.v[1], corner.v[2], 0});
  char name[16] = {};
  std::strncpy(name, f.name.c_str(), 15);
  out.insert(out.end(), name, name + 16);
  for (const Packed& p : packed) out.insert(out.end(), {p.v[0], p.v[1], p.v[2], 0});
}

uint8_t shade(int ramp_start, double brightness) {
  // The palette's ramps run from bright (first) to dark (last) in sixteen steps.
  const int step = std::clamp(int(std::lround((1.0 - brightness) * 15)), 0, 15);
  return uint8_t(ramp_start + step);
}

// A globe of rings of longitudes; the skin's left half shows the front hemisphere
// (longitude -90 to 90 degrees, facing +x), the right half the back one as seen
// through the front, so the vertices on the two seam meridians take the back half's
// columns by the seam rule.
Model globe() {
  constexpr int LON = 16, LAT = 8, FRAMES = 8;
  constexpr int W = 192, H = 96;
  constexpr double R = 60;
  Model m;
  m.skin_width = W;
  m.skin_height = H;
  const int half = W / 2;
  auto front_s = [&](double lon_deg) { return (half - 1) * (lon_deg + 90) / 180; };
  for (int i = 0; i <= LAT; ++i)
    for (int j = 0; j < LON; ++j) {
      const double lon = j * 360.0 / LON;  // 0 faces +x
      const double lat = -90 + i * 180.0 / LAT;
      const double signed_lon = lon > 180 ? lon - 360 : lon;
      const bool seam = j == LON / 4 || j == 3 * LON / 4;
      const bool front = std::fabs(signed_lon) <= 90;
      const double s = front ? front_s(signed_lon) : half + front_s(180 - lon);
      m.texcoords.push_back({seam ? 1 : 0, int32_t(std::lround(s)), int32_t(std::lround((H - 1) * (90 - lat) / 180))});
    }
  auto at = [&](int i, int j) { return int32_t(i * LON + j % LON); };
  for (int i = 0; i < LAT; ++i)
    for (int j = 0; j < LON; ++j) {
      // A column of quads lies in the front half when its western meridian does.
      const double lon = j * 360.0 / LON;
      const int32_t front = lon < 90 || lon >= 270 ? 1 : 0;
      m.triangles.push_back({front, {at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
      m.triangles.push_back({front, {at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
    }
  for (int f = 0; f < FRAMES; ++f) {
    Frame frame{"spin" + std::to_string(f + 1), {}};
    const double turn = f * 2 * PI / FRAMES / 4;  // a quarter turn over the frames
    for (int i = 0; i <= LAT; ++i)
      for (int j = 0; j < LON; ++j) {
        const double lon = j * 2 * PI / LON + turn, lat = -PI / 2 + i * PI / LAT;
        frame.points.push_back({float(R * std::cos(lat) * std::cos(lon)), float(R * std::cos(lat) * std::sin(lon)),
                                float(R * std::sin(lat))});
      }
    m.frames.push_back({false, {frame}});
  }
  std::vector<uint8_t> picture(size_t(W * H));
  for (int t = 0; t < H; ++t)
    for (int s = 0; s < W; ++s) {
      const double lat = 90 - t * 180.0 / (H - 1);
      double lon = s < half ? double(s) * 180 / (half - 1) - 90 : 180 - (double(s - half) * 180 / (half - 1) - 90);
      const double a = lon * PI / 180, b = lat * PI / 180;
      const double land = std::sin(3 * a + 1) * std::cos(2 * b) + 0.6 * std::sin(5 * a - 2 * b + 0.5) +
                          0.4 * std::cos(7 * b + a);
      const bool grid = std::fmod(lon + 720, 30) < 2.5 || std::fmod(lat + 720, 30) < 2.5;
      const double light = 0.35 + 0.6 * std::cos(b);
      uint8_t c;
      if (std::fabs(lat) > 68) c = shade(0, 0.95 - (std::fabs(lat) - 68) / 60);  // greys: ice
      else if (land > 0.45) c = shade(176, light * (grid ? 0.55 : 1.0));        // greens
      else c = shade(208, light * (grid ? 0.5 : 0.9));                           // blues
      if (std::fabs(lat) < 1.5) c = 251;  // the equator, in red
      picture[size_t(t * W + s)] = c;
    }
  m.skins.push_back({false, {picture}});
  return m;
}

// Eight facets round a ring of four, each facet with its own corners and its own
// triangle of the skin; the first skin is a group of three glows, the second a single
// green one.
Model crystal() {
  constexpr int W = 96, H = 64, FRAMES = 4;
  Model m;
  m.skin_width = W;
  m.skin_height = H;
  for (int face = 0; face < 8; ++face) {
    const int k = face % 4;
    const bool upper = face < 4;
    const int x0 = 24 * k;
    m.texcoords.push_back({0, x0 + 12, upper ? 1 : 62});
    m.texcoords.push_back({0, x0 + 1, upper ? 30 : 33});
    m.texcoords.push_back({0, x0 + 22, upper ? 30 : 33});
    const int32_t base = face * 3;
    // Corners in an order that keeps each facet's winding the same seen from outside.
    if (upper) m.triangles.push_back({1, {base, base + 1, base + 2}});
    else m.triangles.push_back({1, {base, base + 2, base + 1}});
  }
  for (int f = 0; f < FRAMES; ++f) {
    Frame frame{"glow" + std::to_string(f + 1), {}};
    const double pulse = 1 + 0.18 * std::sin(f * 2 * PI / FRAMES);
    const double r = 22 * pulse, h = 44 / pulse, twist = f * PI / 8;
    auto ring = [&](int k) {
      const double a = k * PI / 2 + twist;
      return Point{float(r * std::cos(a)), float(r * std::sin(a)), 0.0f};
    };
    for (int face = 0; face < 8; ++face) {
      const int k = face % 4;
      frame.points.push_back({0, 0, float(face < 4 ? h : -h * 0.7)});
      frame.points.push_back(ring(k));
      frame.points.push_back(ring(k + 1));
    }
    m.frames.push_back({false, {frame}});
  }
  // Each facet's triangle of the skin brightens towards its apex; the facets differ a
  // little so the edges show.
  auto picture = [&](int ramp) {
    std::vector<uint8_t> p(size_t(W * H));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int k = x / 24;
        const bool upper = y < 32;
        const double towards_apex = upper ? 1.0 - y / 31.0 : (y - 32) / 31.0;
        const double facet = 0.75 + 0.08 * ((k + (upper ? 0 : 1)) % 4);
        const double sparkle = ((x * 7 + y * 13) % 23 == 0) ? 0.25 : 0.0;
        p[size_t(y * W + x)] = shade(ramp, std::min(1.0, facet * (0.45 + 0.55 * towards_apex) + sparkle));
      }
    return p;
  };
  m.skins.push_back({true, {picture(192), picture(224), picture(144)}});
  m.skins.push_back({false, {picture(176)}});
  m.flags = 8;  // turns in the game, as pick-ups do
  return m;
}

// Four corners and four faces on an 8 x 8 checked skin; the second frame is a group of
// two, between two simple frames.
Model tetra() {
  constexpr int W = 8, H = 8;
  Model m;
  m.skin_width = W;
  m.skin_height = H;
  m.texcoords = {{0, 4, 0}, {0, 0, 7}, {0, 7, 7}, {1, 2, 4}};
  m.triangles = {{1, {0, 1, 2}}, {1, {0, 2, 3}}, {0, {0, 3, 1}}, {0, {1, 3, 2}}};
  auto frame = [](const std::string& name, float height, float spread) {
    return Frame{name, {{0, 0, height}, {spread, 0, 0}, {-spread / 2, spread * 0.87f, 0}, {-spread / 2, -spread * 0.87f, 0}}};
  };
  m.frames.push_back({false, {frame("base", 20, 16)}});
  m.frames.push_back({true, {frame("wob1", 22, 15), frame("wob2", 18, 17)}});
  m.frames.push_back({false, {frame("tall", 30, 12)}});
  std::vector<uint8_t> p(size_t(W * H));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) p[size_t(y * W + x)] = uint8_t((x + y) % 2 ? 15 : 73);
  m.skins.push_back({false, {p}});
  return m;
}

}  // namespace

std::vector<uint8_t> encode(const Model& m) {
  const Packing k = packing_of(m);
  const size_t verts = m.texcoords.size();
  float radius = 0;
  for (const FrameSlot& slot : m.frames)
    for (const Frame& f : slot.frames)
      for (const Point& p : f.points) radius = std::max(radius, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
  Bytes out{'I', 'D', 'P', 'O'};
  tool_io::put_le32(out, 6);
  for (float v : k.scale) put_float(out, v);
  for (float v : k.origin) put_float(out, v);
  put_float(out, radius);
  for (float v : {0.0f, 0.0f, 24.0f}) put_float(out, v);  // eye position
  for (size_t v : {m.skins.size(), size_t(m.skin_width), size_t(m.skin_height), verts, m.triangles.size(),
                   m.frames.size()})
    tool_io::put_le32(out, uint32_t(v));
  tool_io::put_le32(out, 0);  // synchronisation type
  tool_io::put_le32(out, uint32_t(m.flags));
  put_float(out, 1.0f);  // size
  for (const Skin& skin : m.skins) {
    tool_io::put_le32(out, skin.group ? 1 : 0);
    if (skin.group) {
      tool_io::put_le32(out, uint32_t(skin.pictures.size()));
      for (size_t i = 0; i < skin.pictures.size(); ++i) put_float(out, 0.1f * float(i + 1));
    }
    for (const auto& picture : skin.group ? skin.pictures : std::vector<std::vector<uint8_t>>{skin.pictures.front()})
      out.insert(out.end(), picture.begin(), picture.end());
  }
  for (const TexCoord& t : m.texcoords)
    for (int32_t v : {t.on_seam, t.s, t.t}) tool_io::put_le32(out, uint32_t(v));
  for (const Triangle& t : m.triangles)
    for (int32_t v : {t.faces_front, t.vertex[0], t.vertex[1], t.vertex[2]}) tool_io::put_le32(out, uint32_t(v));
  for (const FrameSlot& slot : m.frames) {
    if (!slot.group) {
      tool_io::put_le32(out, 0);
      put_frame(out, k, slot.frames.front());
      continue;
    }
    tool_io::put_le32(out, 1);
    tool_io::put_le32(out, uint32_t(slot.frames.size()));
    // The group's box: the union of its frames' boxes.
    Packed low{{255, 255, 255}}, high{{0, 0, 0}};
    for (const Frame& f : slot.frames)
      for (const Point& p : f.points) {
        const Packed q = pack(k, p);
        for (int a = 0; a < 3; ++a) {
          low.v[a] = std::min(low.v[a], q.v[a]);
          high.v[a] = std::max(high.v[a], q.v[a]);
        }
      }
    for (const Packed& corner : {low, high}) out.insert(out.end(), {corner.v[0], corner.v[1], corner.v[2], 0});
    for (size_t i = 0; i < slot.frames.size(); ++i) put_float(out, 0.1f * float(i + 1));
    for (const Frame& f : slot.frames) put_frame(out, k, f);
  }
  return out;
}

bool make_shape(const std::string& name, Model& model) {
  if (name == "globe") model = globe();
  else if (name == "crystal") model = crystal();
  else if (name == "tetra") model = tetra();
  else return false;
  return true;
}

}  // namespace model_writer
