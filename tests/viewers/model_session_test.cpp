// F5 on a model in the real zeb binary, headless with a key script: the model view and
// the skin view as PNG dumps, each the same picture (through the game palette) as the
// viewer draws in this process for the same keys; the project's own models from
// make_model, a model of one frame under F1 and F2, and, where the realdata folder has
// it, the player.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/machine.h"
#include "platform/frontends/screen_render.h"
#include "tests/platform/run_binary.h"
#include "tests/viewers/model_fixture.h"

namespace {

using namespace mdl_key;

// The browser's bar starts on the fifth entry: four in front put the model under it.
std::string pack_with_model(const std::string& model) {
  return pack_bytes({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}, {"d.txt", "d"}, {"progs/model.mdl", model}});
}

std::string png_rgb(const std::string& path) {
  int w = 0, h = 0;
  std::string rgb;
  EXPECT_TRUE(read_stored_png(path, w, h, rgb)) << path;
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  return rgb;
}

// The pictures the viewer draws in this process for F5 on entry 4 and `keys`.
std::vector<std::string> drawn_here(const std::string& pack, const std::vector<Key>& keys) {
  reset_program_state();
  Machine m;
  MachineScope scope(m);
  SnapshotFeeder feeder;
  feeder.keys = keys;
  feeder.skip = 1;
  m.set_front_end(&feeder);
  write_file("here.pak", pack);
  EXPECT_EQ(load_pack("here.pak").status, -1);
  exit_status_of([] { view_entry(4); });
  dos_close(pack_state.handle);
  m.set_front_end(nullptr);
  std::vector<std::string> out;
  for (size_t i = 2; i < feeder.snapshots.size(); ++i) out.push_back(feeder.snapshots[i].graphics);
  return out;
}

std::string made_model(const char* shape) {
  const std::string path = std::string("shape-") + shape + ".mdl";
  const RunResult r = run_binary(std::string(ZEB_BUILD_DIR) + "/tools/make_model", {shape, path});
  EXPECT_EQ(r.status, 0) << r.err;
  return read_file(path);
}

class ModelSession : public testing::Test {
 protected:
  RunResult run(const std::string& pack, const std::string& keys) {
    write_file("pack.pak", pack);
    write_file("keys.txt", keys);
    return run_binary(ZEB_BINARY, {"--display=headless", "--keys=keys.txt", "--dump-dir=dumps", "pack.pak"});
  }
  // The model view, turned, at its second frame, and back in the browser.
  void check_model_view(const std::string& model) {
    const std::string pack = pack_with_model(model);
    const RunResult r = run(pack, "Space F5 m dump=model Right Right Down dump=turned KP+ dump=frame2 Esc dump=back Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> here = drawn_here(pack, {M, RIGHT, RIGHT, DOWN, KP_PLUS, ESC});
    ASSERT_EQ(here.size(), 5u);
    const std::string model_png = png_rgb("dumps/model.png");
    EXPECT_TRUE(same_bytes(model_png, rgb_of(here[0])));
    EXPECT_TRUE(same_bytes(png_rgb("dumps/turned.png"), rgb_of(here[3])));
    EXPECT_TRUE(same_bytes(png_rgb("dumps/frame2.png"), rgb_of(here[4])));
    EXPECT_FALSE(drawn_box(here[0]).empty());
    EXPECT_FALSE(here[3] == here[0]);
    EXPECT_FALSE(here[4] == here[3]);
    EXPECT_NE(read_file("dumps/back.txt").find("progs/model.mdl"), std::string::npos);
  }
  TempDir dir;
};

TEST_F(ModelSession, GlobeTurnsAndSpins) { check_model_view(made_model("globe")); }

TEST_F(ModelSession, CrystalSkinsShowTheGroupsFirstPicture) {
  const std::string model = made_model("crystal");
  check_model_view(model);
  std::filesystem::remove_all("dumps");
  const RunResult r = run(pack_with_model(model), "Space F5 s dump=skin1 + dump=skin2 0 Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  // Skin 1 is a group of three 96 x 64 pictures; skin 2 a single one.
  const size_t picture = 96 * 64, first = 84 + 4 + 4 + 3 * 4, second = first + 3 * picture + 4;
  auto screen = [&](size_t at) {
    std::string s(64000, '\0');
    for (size_t y = 0; y < 64; ++y) s.replace(y * 320, 96, model.substr(at + y * 96, 96));
    return s;
  };
  EXPECT_TRUE(same_bytes(png_rgb("dumps/skin1.png"), rgb_of(screen(first))));
  EXPECT_TRUE(same_bytes(png_rgb("dumps/skin2.png"), rgb_of(screen(second))));
}

// F1 and F2 on a model of one frame show at once: dumped after each, the kite at its
// stored size, then off the centre, each where the reference puts its vertices.
TEST_F(ModelSession, FlagsShowAtOnceOnAModelOfOneFrame) {
  TestModel model = kite_model();
  model.frames = {simple_frame(KITE)};
  const std::string pack = pack_with_model(model.bytes());
  const RunResult r = run(pack, "Space F5 m dump=start F1 dump=stored F2 dump=uncentred Esc Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> here = drawn_here(pack, {M, F1, F2, ESC});
  ASSERT_EQ(here.size(), 3u);
  struct Case {
    const char* dump;
    bool normalise, centre;
  };
  const Case cases[] = {{"start", true, true}, {"stored", false, true}, {"uncentred", false, false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.dump);
    EXPECT_TRUE(same_bytes(png_rgb(std::string("dumps/") + c.dump + ".png"), rgb_of(here[i])));
    const std::vector<RefPoint> points = reference_vertices(KITE, model.scale, model.origin, c.normalise, c.centre);
    EXPECT_TRUE(boxes_match(drawn_box(here[i]), reference_box(points, 0, 0, 0, 512)));
    if (i > 0) {
      EXPECT_FALSE(here[i] == here[i - 1]);
    }
  }
}

TEST_F(ModelSession, RealPlayer) {
  const std::string player = read_file(std::string(ZEB_REALDATA_DIR) + "/librequake/lq1/progs/player.mdl");
  if (player.size() < 84) GTEST_SKIP() << "realdata player.mdl not found";
  check_model_view(player);
  std::filesystem::remove_all("dumps");
  const RunResult r = run(pack_with_model(player), "Space F5 s dump=skin Esc Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string s(64000, '\0');
  for (size_t y = 0; y < 194; ++y) s.replace(y * 320, 296, player.substr(88 + y * 296, 296));
  EXPECT_TRUE(same_bytes(png_rgb("dumps/skin.png"), rgb_of(s)));
}

// Skins larger than the screen and frame groups in real sessions: oldone's 4096 x 256
// skin reduced by 13 in the skin view, and flame2's frames (two groups of seven) stepped
// with the keypad, each picture the one the viewer draws here for the same keys.
TEST_F(ModelSession, RealBigSkinAndFrameGroups) {
  const std::string folder = std::string(ZEB_REALDATA_DIR) + "/librequake/lq1/progs/";
  const std::string oldone = read_file(folder + "oldone.mdl"), flame = read_file(folder + "flame2.mdl");
  if (oldone.size() < 84 || flame.size() < 84) GTEST_SKIP() << "realdata oldone.mdl or flame2.mdl not found";
  RunResult r = run(pack_with_model(oldone), "Space F5 s dump=skin Esc Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string s(64000, '\0');
  for (size_t y = 0; y < 20; ++y)
    for (size_t x = 0; x < 316; ++x) s[y * 320 + x] = oldone[88 + y * 13 * 4096 + x * 13];
  EXPECT_TRUE(same_bytes(png_rgb("dumps/skin.png"), rgb_of(s)));
  std::filesystem::remove_all("dumps");

  const std::string pack = pack_with_model(flame);
  r = run(pack, "Space F5 m dump=f1 KP+ dump=f2 KP+ KP+ KP+ KP+ KP+ KP+ dump=f8 Esc Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> here = drawn_here(pack, {M, KP_PLUS, KP_PLUS, KP_PLUS, KP_PLUS, KP_PLUS, KP_PLUS, KP_PLUS, ESC});
  ASSERT_EQ(here.size(), 8u);
  EXPECT_TRUE(same_bytes(png_rgb("dumps/f1.png"), rgb_of(here[0])));
  EXPECT_TRUE(same_bytes(png_rgb("dumps/f2.png"), rgb_of(here[1])));
  EXPECT_TRUE(same_bytes(png_rgb("dumps/f8.png"), rgb_of(here[7])));
  EXPECT_FALSE(drawn_box(here[7]).empty());
  EXPECT_FALSE(here[7] == here[0]);  // the second group's first member
}

}  // namespace
