// The model viewer on real models from the realdata folder (each test skips without
// it): skins as stored, every model in both views (skins larger than the screen reduced,
// frame groups stepped through), pictures drawn from the skin, the player's right on the viewer's left, a full
// turn, keypad frame stepping, the flags at once on a model of one frame, and brightness
// on the game palette.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "tests/browser/screen_fixture.h"
#include "tests/viewers/model_fixture.h"
#include "viewers/model_view.h"
#include "support/primitives.h"

namespace {

using namespace mdl_key;

std::string real_model(const std::string& name, const std::string& folder = "librequake") {
  return read_file(std::string(ZEB_REALDATA_DIR) + "/" + folder + "/lq1/progs/" + name);
}

#define REAL_MODEL(var, name)                                  \
  const std::string var = real_model(name);                    \
  if (var.size() < 84) GTEST_SKIP() << "realdata " << name << " not found"

int32_t field(const std::string& mdl, size_t at) { return int32_t(le32_at(mdl, at)); }

// The first picture of every skin, read with a walk of the test's own; `end` is where
// the skins end.
std::vector<std::string> skins_of(const std::string& mdl, size_t* end = nullptr) {
  const int32_t count = field(mdl, 48), w = field(mdl, 52), h = field(mdl, 56);
  std::vector<std::string> out;
  size_t at = 84;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t group = field(mdl, at);
    at += 4;
    int32_t n = 1;
    if (group != 0) {
      n = field(mdl, at);
      at += 4 + 4 * size_t(n);
    }
    out.push_back(mdl.substr(at, size_t(w * h)));
    at += size_t(n) * size_t(w * h);
  }
  if (end) *end = at;
  return out;
}

// Where a model's faces and frames start, and its first frame's vertices, read with the
// test's own walk.
struct FirstFrame {
  size_t triangles_at, frames_at;
  bool simple;
  float scale[3], origin[3];
  std::vector<Packed> packed;
};

FirstFrame first_frame(const std::string& mdl) {
  FirstFrame f{};
  const int32_t verts = field(mdl, 60), tris = field(mdl, 64);
  size_t skins_end = 0;
  skins_of(mdl, &skins_end);
  f.triangles_at = skins_end + 12 * size_t(verts);
  f.frames_at = f.triangles_at + 16 * size_t(tris);
  f.simple = field(mdl, f.frames_at) == 0;
  for (int a = 0; a < 3; ++a) {
    const uint32_t s = le32_at(mdl, 8 + 4 * size_t(a)), o = le32_at(mdl, 20 + 4 * size_t(a));
    std::memcpy(&f.scale[a], &s, 4);
    std::memcpy(&f.origin[a], &o, 4);
  }
  for (int32_t i = 0; i < verts; ++i) {
    const size_t at = f.frames_at + 4 + 8 + 16 + 4 * size_t(i);
    f.packed.push_back({uint8_t(mdl[at]), uint8_t(mdl[at + 1]), uint8_t(mdl[at + 2])});
  }
  return f;
}

// The screen of mode 13h with `skin` of width w at the top-left.
std::string screen_with(const std::string& skin, int32_t w) {
  std::string s(64000, '\0');
  for (size_t y = 0; y * size_t(w) < skin.size(); ++y) s.replace(y * 320, size_t(w), skin.substr(y * size_t(w), size_t(w)));
  return s;
}

class RealModels : public ModelViewerTest {};

TEST_F(RealModels, SkinsAreShownAsStored) {
  for (const char* name : {"player.mdl", "armor.mdl", "h_dog.mdl", "b_g_key.mdl", "v_rock2.mdl", "bolt.mdl",
                           "spike.mdl", "flame2.mdl", "s_light.mdl", "h_player.mdl"}) {
    SCOPED_TRACE(name);
    REAL_MODEL(mdl, name);
    const std::vector<std::string> skins = skins_of(mdl);
    const int32_t w = field(mdl, 52);
    open({{std::string("progs/") + name, mdl}});
    // Through every skin, one + too many, and out again with 0.
    std::vector<Key> keys{Key{0x1F, 's'}};
    keys.insert(keys.end(), skins.size(), Key{0x0D, '+'});
    keys.push_back(ZERO);
    ASSERT_TRUE(view(0, keys));
    ASSERT_EQ(feeder.snapshots.size(), skins.size() + 3);
    for (size_t i = 0; i <= skins.size(); ++i) {
      const size_t skin = std::min(i, skins.size() - 1);
      EXPECT_TRUE(same_bytes(feeder.snapshots[i + 2].graphics, screen_with(skins[skin], w))) << "skin " << skin;
    }
    EXPECT_EQ(m.vga().mode, 0x03);
  }
}

// The frames the model view steps through, read with the test's own walk: a simple
// frame is one, a group as many as its members.
int32_t frame_members(const std::string& mdl) {
  const int32_t verts = field(mdl, 60), frames = field(mdl, 68);
  size_t at = first_frame(mdl).frames_at;
  const size_t simple = 24 + 4 * size_t(verts);
  int32_t members = 0;
  for (int32_t f = 0; f < frames; ++f) {
    if (field(mdl, at) == 0) {
      at += 4 + simple;
      ++members;
    } else {
      const int32_t n = field(mdl, at + 4);
      at += 8 + 8 + 4 * size_t(n) + size_t(n) * simple;
      members += n;
    }
  }
  return members;
}

// Every model opens in both views: LibreQuake's fifteen and the older wizard with its
// skin group. Skins larger than the screen (boss 1024 x 256, oldone 4096 x 256, ogre,
// wizard and laser 256 x 256) are shown reduced by the smallest whole factor that fits,
// every n-th pixel of every n-th row; the model view draws from the skin's colours, and
// the keypad steps through every frame, a group's members each one (flame2's two groups
// of seven, laser's group of five), and no further.
TEST_F(RealModels, EveryModelOpensInBothViews) {
  struct Case {
    const char* name;
    const char* folder;
    int32_t n;
  };
  const Case cases[] = {
      {"armor.mdl", "librequake", 1},   {"b_g_key.mdl", "librequake", 1}, {"bolt.mdl", "librequake", 1},
      {"boss.mdl", "librequake", 4},    {"flame2.mdl", "librequake", 1},  {"h_dog.mdl", "librequake", 1},
      {"h_player.mdl", "librequake", 1}, {"laser.mdl", "librequake", 2},  {"ogre.mdl", "librequake", 2},
      {"oldone.mdl", "librequake", 13}, {"player.mdl", "librequake", 1},  {"s_light.mdl", "librequake", 1},
      {"spike.mdl", "librequake", 1},   {"v_rock2.mdl", "librequake", 1}, {"wizard.mdl", "librequake", 2},
      {"wizard.mdl", "librequake-history", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + "/" + c.name);
    const std::string mdl = real_model(c.name, c.folder);
    if (mdl.size() < 84) GTEST_SKIP() << "realdata " << c.name << " not found";
    const int32_t w = field(mdl, 52), h = field(mdl, 56);
    const std::vector<std::string> skins = skins_of(mdl);
    open({{std::string("progs/") + c.name, mdl}});
    std::vector<Key> keys{Key{0x1F, 's'}};
    keys.insert(keys.end(), skins.size() - 1, Key{0x0D, '+'});
    keys.push_back(ZERO);
    ASSERT_TRUE(view(0, keys));
    ASSERT_EQ(feeder.snapshots.size(), skins.size() + 2);
    for (size_t k = 0; k < skins.size(); ++k) {
      std::string screen(64000, '\0');
      for (int32_t y = 0; y * c.n < h; ++y)
        for (int32_t x = 0; x * c.n < w; ++x) screen[size_t(y * 320 + x)] = skins[k][size_t(y * c.n * w + x * c.n)];
      EXPECT_TRUE(same_bytes(feeder.snapshots[k + 2].graphics, screen)) << "skin " << k;
    }

    const int32_t members = frame_members(mdl);
    std::vector<Key> steps(size_t(members), KP_PLUS);
    steps.push_back(ESC);
    ASSERT_TRUE(show_model(mdl, steps));
    const std::vector<std::string> p = pictures();
    ASSERT_EQ(p.size(), size_t(members) + 1);
    const std::set<char> texels(skins[0].begin(), skins[0].end());
    for (size_t i = 0; i < p.size(); ++i) {
      ASSERT_FALSE(drawn_box(p[i]).empty()) << "frame " << i + 1;
      for (char t : p[i]) ASSERT_TRUE(t == 0 || texels.count(t)) << "a pixel of colour " << int(uint8_t(t));
    }
    EXPECT_TRUE(p[size_t(members)] == p[size_t(members) - 1]);  // no frame after the last
    EXPECT_EQ(m.vga().mode, 0x03);
  }
}

TEST_F(RealModels, PicturesAreDrawnFromTheSkinAroundTheCentre) {
  for (const char* name : {"player.mdl", "armor.mdl", "h_dog.mdl", "b_g_key.mdl", "v_rock2.mdl", "bolt.mdl",
                           "spike.mdl", "s_light.mdl", "h_player.mdl"}) {
    SCOPED_TRACE(name);
    REAL_MODEL(mdl, name);
    ASSERT_TRUE(show_model(mdl, {RIGHT, RIGHT, DOWN, ESC}));
    const std::string skin = skins_of(mdl)[0];
    const std::set<char> texels(skin.begin(), skin.end());
    for (const std::string& p : pictures()) {
      const Box box = drawn_box(p);
      ASSERT_FALSE(box.empty());
      // Centred on the view axis, allowing for perspective.
      EXPECT_NEAR((box.left + box.right) / 2, 160, 40);
      EXPECT_NEAR((box.top + box.bottom) / 2, 100, 40);
      for (char c : p) ASSERT_TRUE(c == 0 || texels.count(c)) << "a pixel of colour " << int(uint8_t(c));
    }
  }
}

// A full turn brings the player back to the same orientation: the same pixels are
// covered. Triangles of equal depth (the mirrored halves of the body at angle 0) keep
// the order they had, which a turn has changed, so where such triangles overlap the
// picture may differ; elsewhere it is the same, and the draw order differs only among
// equal keys.
TEST_F(RealModels, SeventyTwoTurnsOfThePlayerComeBack) {
  REAL_MODEL(mdl, "player.mdl");
  open({{"progs/player.mdl", mdl}});
  MdlHeader header{};
  dos_lseek(pack_state.handle, pack_state.entries[0].file_pos, DOS_SEEK_SET);
  dos_read(pack_state.handle, &header, MDL_HEADER_READ);
  ASSERT_TRUE(open_model_view(0, header));
  set_mode_13h();
  load_model_frame();
  auto screen = [&] { return std::string(reinterpret_cast<char*>(m.graphics_memory()), 64000); };
  const std::string first = screen();
  const int tris = header.num_tris;
  const std::vector<uint16_t> first_order(draw_order, draw_order + tris);
  const std::vector<float> keys(model_view.depth_keys, model_view.depth_keys + tris);
  std::vector<std::string> turned;
  for (int i = 0; i < 72; ++i) {
    model_view_key(0x4D);
    turned.push_back(screen());
  }
  const std::vector<uint16_t> order_back(draw_order, draw_order + tris);
  const std::vector<float> keys_back(model_view.depth_keys, model_view.depth_keys + tris);
  model_view_key(0x4B);  // Left, from 0
  const std::string left = screen();
  close_model_view();

  const std::string& back = turned[71];
  size_t differ = 0;
  for (size_t i = 0; i < 64000; ++i) {
    ASSERT_EQ(back[i] == 0, first[i] == 0) << "pixel " << i;
    differ += back[i] != first[i];
  }
  EXPECT_LT(differ, 640u);
  EXPECT_TRUE(keys_back == keys);
  EXPECT_FALSE(order_back == first_order);  // ties in another order
  for (int k = 0; k < tris; ++k) ASSERT_EQ(keys[order_back[k]], keys[first_order[k]]) << k;
  EXPECT_TRUE(left == turned[70]);  // Left from 0 is angle 71, as 71 Rights
  EXPECT_FALSE(turned[35] == first);
}

// The player from the front, drawn once with only the faces wholly on his right
// (negative model y in frame 1) and once with only those wholly on his left: each lies
// where the reference puts its vertices, his right on the viewer's left.
TEST_F(RealModels, PlayersRightIsOnTheViewersLeft) {
  REAL_MODEL(mdl, "player.mdl");
  const FirstFrame f = first_frame(mdl);
  ASSERT_TRUE(f.simple);
  const int32_t tris = field(mdl, 64);
  const size_t triangles_at = f.triangles_at, frames_at = f.frames_at;
  const std::vector<Packed>& packed = f.packed;
  const float(&scale)[3] = f.scale;
  const float(&origin)[3] = f.origin;
  const std::vector<RefPoint> all = reference_vertices(packed, scale, origin, true, true);
  auto model_y = [&](int32_t vertex) { return packed[size_t(vertex)][1] * scale[1] + origin[1]; };

  Box shown[2];
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side == 0 ? "his right" : "his left");
    std::string faces;
    std::vector<RefPoint> used;
    for (int32_t t = 0; t < tris; ++t) {
      const size_t at = triangles_at + 16 * size_t(t);
      bool kept = true;
      for (int c = 0; c < 3; ++c) {
        const float y = model_y(field(mdl, at + 4 + 4 * size_t(c)));
        kept = kept && (side == 0 ? y < 0 : y > 0);
      }
      if (!kept) continue;
      faces += mdl.substr(at, 16);
      for (int c = 0; c < 3; ++c) used.push_back(all[size_t(field(mdl, at + 4 + 4 * size_t(c)))]);
    }
    ASSERT_GT(used.size(), 300u);
    std::string half = mdl.substr(0, triangles_at) + faces + mdl.substr(frames_at);
    for (int i = 0; i < 4; ++i) half[64 + size_t(i)] = char(uint32_t(faces.size() / 16) >> (8 * i));
    ASSERT_TRUE(show_model(half, {ESC}));
    shown[side] = drawn_box(pictures()[0]);
    EXPECT_TRUE(boxes_match(shown[side], reference_box(used, 0, 0, 0, 512)));
  }
  EXPECT_LT(shown[0].left + shown[0].right, shown[1].left + shown[1].right);
  EXPECT_LT(shown[0].left, shown[1].left);
  EXPECT_LT(shown[0].right, shown[1].right);
}

TEST_F(RealModels, KeypadStepsThroughTheFrames) {
  REAL_MODEL(player, "player.mdl");
  ASSERT_TRUE(show_model(player, {KP_MINUS, KP_PLUS, KP_PLUS, KP_PLUS, KP_MINUS, KP_MINUS, KP_MINUS, ESC}));
  const std::vector<std::string> a = pictures();
  EXPECT_TRUE(a[1] == a[0]);  // frame 1 has no frame before it
  EXPECT_FALSE(a[2] == a[1]);
  EXPECT_FALSE(a[3] == a[2]);
  EXPECT_FALSE(a[4] == a[3]);
  EXPECT_TRUE(a[5] == a[3]);  // the draw order starts afresh at each frame load
  EXPECT_TRUE(a[7] == a[1]);

  // To the last of the 143 frames, and one press past it, which only draws again.
  ASSERT_EQ(field(player, 68), 143);
  std::vector<Key> keys(143, KP_PLUS);
  keys.push_back(ESC);
  ASSERT_TRUE(show_model(player, keys));
  const std::vector<std::string> b = pictures();
  EXPECT_TRUE(b[143] == b[142]);
  EXPECT_FALSE(b[142] == b[0]);
}

// F1 and F2 load the frame again at once, so they show on a model of one frame, as most
// item models are: each picture lies where the reference puts the vertices under the
// flags of the moment, and the load drops the moves and brings the eye back to 512.
TEST_F(RealModels, FlagsShowAtOnceOnAModelOfOneFrame) {
  REAL_MODEL(mdl, "armor.mdl");
  ASSERT_EQ(field(mdl, 68), 1);
  const FirstFrame f = first_frame(mdl);
  ASSERT_TRUE(f.simple);
  struct Step {
    Key key;
    bool normalise, centre;
    RefPoint move;
    int eye;
  };
  const Step steps[] = {
      {B, true, true, {10, 0, 0}, 512},    {A, true, true, {10, 0, 0}, 502},  {F1, false, true, {0, 0, 0}, 512},
      {F2, false, false, {0, 0, 0}, 512},  {S, false, false, {0, 10, 0}, 512}, {Z, false, false, {0, 10, 0}, 522},
      {F1, true, false, {0, 0, 0}, 512},   {F2, true, true, {0, 0, 0}, 512},
  };
  std::vector<Key> keys;
  for (const Step& s : steps) keys.push_back(s.key);
  keys.push_back(ESC);
  ASSERT_TRUE(show_model(mdl, keys));
  const std::vector<std::string> p = pictures();
  ASSERT_EQ(p.size(), std::size(steps) + 1);
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(testing::Message() << "after key " << i + 1);
    EXPECT_FALSE(p[i + 1] == p[i]);
    std::vector<RefPoint> points = reference_vertices(f.packed, f.scale, f.origin, s.normalise, s.centre);
    for (RefPoint& q : points) q = {q.x + s.move.x, q.y + s.move.y, q.z + s.move.z};
    EXPECT_TRUE(boxes_match(drawn_box(p[i + 1]), reference_box(points, 0, 0, 0, s.eye)));
  }
  EXPECT_TRUE(p.back() == p[0]);  // both flags on again, read afresh
}

TEST_F(RealModels, BrightnessScalesTheGamePalette) {
  REAL_MODEL(mdl, "bolt.mdl");
  const std::string pal = read_file(std::string(ZEB_BUILD_DIR) + "/needed/zeb.pal");
  ASSERT_EQ(pal.size(), 768u);
  write_file("needed/zeb.pal", pal);
  std::vector<Key> keys(20, RBRACKET);
  keys.insert(keys.end(), 30, LBRACKET);
  keys.push_back(ESC);
  ASSERT_TRUE(show_model(mdl, keys));
  const std::string at_200 = feeder.snapshots[2 + 20].dac, at_50 = feeder.snapshots[2 + 50].dac;
  EXPECT_EQ(feeder.snapshots[2].dac, pal);
  for (size_t i = 0; i < 768; ++i) {
    const int c = uint8_t(pal[i]);
    ASSERT_EQ(uint8_t(at_200[i]), std::min(63, 2 * c)) << i;
    ASSERT_EQ(uint8_t(at_50[i]), c / 2) << i;
  }
}

}  // namespace
