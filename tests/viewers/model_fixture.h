// Helpers for the tests of the model viewer: MDL files built in memory part by part (so
// a test can break any count or cut the data anywhere), a viewer run on a fresh machine
// that notes the screen at every wait, and a reference of where a model's vertices land
// on the screen, worked out in double precision from the documented steps.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "pack/pack_state.h"
#include "platform/machine.h"
#include "tests/browser/pack_fixture.h"
#include "tests/fixtures/pack_bytes.h"
#include "tests/viewers/picture_fixture.h"
#include "viewers/mdl.h"
#include "browser/view_entry.h"

using Packed = std::array<uint8_t, 3>;

// A frame's body after its type word: bounding box, name, vertices. The box is the
// vertices' own unless one is given.
inline std::string frame_body(const std::vector<Packed>& verts, std::optional<std::array<Packed, 2>> box = {},
                              const std::string& name = "frame") {
  Packed low{255, 255, 255}, high{0, 0, 0};
  for (const Packed& v : verts)
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], v[a]);
      high[a] = std::max(high[a], v[a]);
    }
  if (box) low = (*box)[0], high = (*box)[1];
  std::string out;
  for (const Packed& c : {low, high}) out += std::string{char(c[0]), char(c[1]), char(c[2]), 0};
  std::string field = name.substr(0, 15);
  field.resize(16, '\0');
  out += field;
  for (const Packed& v : verts) out += std::string{char(v[0]), char(v[1]), char(v[2]), 0};
  return out;
}

inline std::string simple_frame(const std::vector<Packed>& verts, std::optional<std::array<Packed, 2>> box = {}) {
  return le32(0) + frame_body(verts, box);
}

inline std::string group_frame(const std::vector<std::vector<Packed>>& frames) {
  std::string out = le32(1) + le32(uint32_t(frames.size()));
  out += std::string{0, 0, 0, 0, char(255), char(255), char(255), 0};
  for (size_t i = 0; i < frames.size(); ++i) out += le_float(0.1f * float(i + 1));
  for (const auto& f : frames) out += frame_body(f);
  return out;
}

inline std::string single_skin(const std::string& pixels) { return le32(0) + pixels; }

inline std::string group_skin(const std::vector<std::string>& pictures) {
  std::string out = le32(1) + le32(uint32_t(pictures.size()));
  for (size_t i = 0; i < pictures.size(); ++i) out += le_float(0.1f * float(i + 1));
  for (const auto& p : pictures) out += p;
  return out;
}

// A model, part by part; the counts in the header follow the parts unless set.
struct TestModel {
  std::string ident = "IDPO";
  int32_t version = 6;
  float scale[3] = {1, 1, 1};
  float origin[3] = {-128, -128, -128};
  int32_t skin_width = 16, skin_height = 16;
  std::vector<std::string> skins;
  std::vector<MdlTexCoord> texcoords;
  std::vector<MdlTriangle> triangles;
  std::vector<std::string> frames;
  std::optional<int32_t> num_skins, num_verts, num_tris, num_frames;

  std::string bytes() const {
    std::string out = ident.substr(0, 4);
    out.resize(4, '\0');
    out += le32(uint32_t(version));
    for (float f : scale) out += le_float(f);
    for (float f : origin) out += le_float(f);
    out += le_float(100);
    for (float f : {0.0f, 0.0f, 24.0f}) out += le_float(f);
    for (int32_t v : {num_skins.value_or(int32_t(skins.size())), skin_width, skin_height,
                      num_verts.value_or(int32_t(texcoords.size())), num_tris.value_or(int32_t(triangles.size())),
                      num_frames.value_or(int32_t(frames.size())), 0, 0})
      out += le32(uint32_t(v));
    out += le_float(1);
    for (const auto& s : skins) out += s;
    for (const MdlTexCoord& t : texcoords)
      for (int32_t v : {t.on_seam, t.s, t.t}) out += le32(uint32_t(v));
    for (const MdlTriangle& t : triangles)
      for (int32_t v : {t.faces_front, t.vertex[0], t.vertex[1], t.vertex[2]}) out += le32(uint32_t(v));
    for (const auto& f : frames) out += f;
    return out;
  }
};

// Skin pixels that are never 0 (so every drawn pixel shows) and differ from texel to
// texel: value 1 + (row x width + column) mod 250.
inline std::string skin_pixels(int32_t width, int32_t height, int seed = 0) {
  std::string p;
  for (int32_t i = 0; i < width * height; ++i) p += char(1 + (i + seed * 37) % 250);
  return p;
}

// The kite: four vertices that span the three axes unevenly, two triangles facing the
// front, on a 16 x 16 skin. Packed bytes mean byte - 128 units. Frame 2 lifts the top.
inline const std::vector<Packed> KITE = {{128, 128, 228}, {128, 188, 128}, {128, 38, 108}, {168, 128, 48}};
inline const std::vector<Packed> KITE_LIFTED = {{128, 128, 248}, {128, 188, 128}, {128, 38, 108}, {168, 128, 48}};

inline TestModel kite_model() {
  TestModel m;
  m.skins = {single_skin(skin_pixels(16, 16))};
  m.texcoords = {{0, 8, 0}, {0, 0, 8}, {0, 15, 8}, {0, 8, 15}};
  m.triangles = {{1, {0, 1, 2}}, {1, {1, 3, 2}}};
  m.frames = {simple_frame(KITE), simple_frame(KITE_LIFTED)};
  return m;
}

// ---- the reference

struct RefPoint {
  double x, y, z;
};

// The frame load's vertices in view axes: decoded, scaled so the largest truncated
// bounding-box magnitude is 180 (1 when that is 0), then (y, z, x), then centred.
inline std::vector<RefPoint> reference_vertices(const std::vector<Packed>& verts, const float (&scale)[3],
                                                const float (&origin)[3], bool normalise, bool centre) {
  Packed low{255, 255, 255}, high{0, 0, 0};
  for (const Packed& v : verts)
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], v[a]);
      high[a] = std::max(high[a], v[a]);
    }
  double m = 0;
  for (const Packed& c : {low, high})
    for (int a = 0; a < 3; ++a) m = std::max(m, std::fabs(std::trunc(c[a] * double(scale[a]) + origin[a])));
  const double k = normalise ? (m == 0 ? 1 : 180 / m) : 1;
  std::vector<RefPoint> out;
  for (const Packed& v : verts) {
    const double p[3] = {(v[0] * double(scale[0]) + origin[0]) * k, (v[1] * double(scale[1]) + origin[1]) * k,
                         (v[2] * double(scale[2]) + origin[2]) * k};
    out.push_back({p[1], p[2], p[0]});
  }
  if (centre && !out.empty()) {
    RefPoint lo = out[0], hi = out[0];
    for (const RefPoint& p : out) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    for (RefPoint& p : out) p = {p.x - (lo.x + hi.x) / 2, p.y - (lo.y + hi.y) / 2, p.z - (lo.z + hi.z) / 2};
  }
  return out;
}

struct Box {
  int left = 1000, top = 1000, right = -1000, bottom = -1000;
  bool empty() const { return right < left; }
};

// Where the vertices land: turned about X, Y and Z by the angle indices (5 degrees
// each), seen from the eye at `eye` on +z, 256 pixels per unit of x / d.
inline Box reference_box(const std::vector<RefPoint>& points, int rx, int ry, int rz, int eye) {
  const double r = 3.14159265358979323846 / 180;
  const double a = rx * 5 * r, b = ry * 5 * r, g = rz * 5 * r;
  Box box;
  for (RefPoint p : points) {
    const double y1 = p.y * std::cos(a) - p.z * std::sin(a), z1 = p.z * std::cos(a) + p.y * std::sin(a);
    const double z2 = z1 * std::cos(b) - p.x * std::sin(b), x1 = p.x * std::cos(b) + z1 * std::sin(b);
    const double x2 = x1 * std::cos(g) - y1 * std::sin(g), y2 = y1 * std::cos(g) + x1 * std::sin(g);
    const double d = eye - z2;
    const int sx = int(160 + x2 * 256 / d), sy = int(100 - y2 * 256 / d);
    box = {std::min(box.left, sx), std::min(box.top, sy), std::max(box.right, sx), std::max(box.bottom, sy)};
  }
  // What the screen shows of it.
  return {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, 319), std::min(box.bottom, 199)};
}

// The smallest box round every pixel that is not 0.
inline Box drawn_box(const std::string& frame) {
  Box box;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (frame[size_t(y * 320 + x)] != 0)
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
  return box;
}

inline testing::AssertionResult boxes_match(const Box& got, const Box& want, int slack = 2) {
  if (std::abs(got.left - want.left) <= slack && std::abs(got.right - want.right) <= slack &&
      std::abs(got.top - want.top) <= slack && std::abs(got.bottom - want.bottom) <= slack)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "drawn " << got.left << "," << got.top << " to " << got.right << ","
                                     << got.bottom << "; expected " << want.left << "," << want.top << " to "
                                     << want.right << "," << want.bottom;
}

// A palette in which no two entries are alike, all within the DAC's 0-63.
inline std::string model_test_palette() {
  std::string p;
  for (int i = 0; i < 256; ++i) {
    p += char(i & 63);
    p += char((i >> 2) & 63);
    p += char(63 - (i & 63));
  }
  return p;
}

namespace mdl_key {
constexpr Key ESC{0x01, 27}, UP{0x48, 0}, DOWN{0x50, 0}, LEFT{0x4B, 0}, RIGHT{0x4D, 0}, HOME{0x47, 0}, PGUP{0x49, 0};
constexpr Key A{0x1E, 'a'}, Z{0x2C, 'z'}, S{0x1F, 's'}, X{0x2D, 'x'}, D{0x20, 'd'}, C{0x2E, 'c'}, B{0x30, 'b'},
    V{0x2F, 'v'}, M{0x32, 'm'};
constexpr Key LBRACKET{0x1A, '['}, RBRACKET{0x1B, ']'}, F1{0x3B, 0}, F2{0x3C, 0}, F9{0x43, 0}, DEL{0x53, 0};
constexpr Key KP_PLUS{0x4E, '+'}, KP_MINUS{0x4A, '-'}, PLUS{0x0D, '+'}, MINUS{0x0C, '-'}, Q{0x10, 'q'};
constexpr Key ZERO{0x0B, '0'}, ENTER{0x1C, '\r'};
}  // namespace mdl_key

// A viewer run on a fresh machine in a temporary directory: a pack of the given entries
// (the model first), the test palette as needed\zeb.pal, and keys typed one at a time
// as the program waits, with the screen noted at every wait.
class ModelViewerTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    std::filesystem::create_directories("needed");
    write_file("needed/zeb.pal", model_test_palette());
    m.set_front_end(&feeder);
  }
  void TearDown() override {
    if (pack_state.handle > 0) dos_close(pack_state.handle);
    m.set_front_end(nullptr);
  }
  void open(const std::vector<FixtureEntry>& entries) {
    if (pack_state.handle > 0) dos_close(pack_state.handle);
    reset_program_state();
    write_file("pack.pak", pack_bytes(entries));
    ASSERT_EQ(load_pack("pack.pak").status, -1);
  }
  // F5 on entry `index` with `keys` typed from the dialog on (the dispatcher's look at
  // the keyboard gets none). False when the run ended the program: it waited for a key
  // after the last one.
  bool view(uint16_t index, const std::vector<Key>& keys) {
    feeder = SnapshotFeeder{};
    feeder.keys = keys;
    feeder.skip = 1;
    const int status = exit_status_of([&] { view_entry(index); });
    return status == -1;
  }
  bool show_model(const std::string& model, const std::vector<Key>& keys) {
    open({{"progs/test.mdl", model}});
    std::vector<Key> all{mdl_key::M};
    all.insert(all.end(), keys.begin(), keys.end());
    return view(0, all);
  }
  // The pictures of the model view: the first one, then one after each key.
  std::vector<std::string> pictures() const {
    std::vector<std::string> out;
    for (size_t i = 2; i < feeder.snapshots.size(); ++i) out.push_back(feeder.snapshots[i].graphics);
    return out;
  }

  TempDir dir;
  Machine m;
  MachineScope scope{m};
  SnapshotFeeder feeder;
};
