// The model viewer on a fresh machine with models built by the test: the dialog and its
// refusals, the skin view, every key of the model view against a reference of where the
// vertices land, the model seen as itself (not its mirror image), the seam rule, the
// painter's order, and the mends (bounded counts, clamped texture coordinates, vertices
// on or behind the eye, a frame within one unit of the origin, frame groups before the
// current frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>

#include "support/primitives.h"
#include "tests/browser/screen_fixture.h"
#include "tests/viewers/model_fixture.h"
#include "viewers/model_view.h"
#include "viewers/view_mdl.h"

namespace {

using namespace mdl_key;

// The dialog's rows (screen rows 17 to 24) as text.
std::string dialog_text(Machine& m) {
  std::string out;
  for (int row = 17; row <= 24; ++row) out += screen_row(m, row) + "\n";
  return out;
}

bool any_graphics(const SnapshotFeeder& f) {
  return std::any_of(f.snapshots.begin(), f.snapshots.end(), [](const auto& s) { return s.mode == 0x13; });
}

TEST_F(ModelViewerTest, DialogShowsTheCountsAndTakesOnlySMOrC) {
  open({{"progs/test.mdl", kite_model().bytes()}});
  // F9, Right and Del come as 0 and a scan code that reads as C, M and S.
  ASSERT_TRUE(view(0, {F9, RIGHT, DEL, Q, ENTER, Key{0x1F, 0}, C}));
  EXPECT_EQ(feeder.next, 7u);
  EXPECT_FALSE(any_graphics(feeder));
  EXPECT_EQ(m.vga().mode, 0x03);
  // The dialog stays on the screen for the browser to paint over.
  EXPECT_NE(screen_row(m, 17).find(" Number of Frames: 2"), std::string::npos) << dialog_text(m);
  EXPECT_NE(screen_row(m, 18).find(" Number of Skins: 1"), std::string::npos);
  EXPECT_NE(screen_row(m, 20).find(" Number of Faces:    2 Number of Vertices:    4"), std::string::npos);
  EXPECT_NE(screen_row(m, 21).find(" Do you want to view skins, model or cancel? [s/m/c]"), std::string::npos);
}

TEST_F(ModelViewerTest, WrongMagicOrVersionIsRefusedWithoutTheCounts) {
  struct Case {
    const char* ident;
    int32_t version;
  };
  for (const Case c : {Case{"IDPO", 5}, Case{"IDPO", 7}, Case{"IDP2", 6}, Case{"idpo", 6}, Case{"IDSP", 6}}) {
    SCOPED_TRACE(testing::Message() << c.ident << " " << c.version);
    TestModel model = kite_model();
    model.ident = c.ident;
    model.version = c.version;
    open({{"progs/test.mdl", model.bytes()}});
    ASSERT_TRUE(view(0, {Q, M, ESC}));
    EXPECT_EQ(feeder.next, 1u);  // one key, any key
    EXPECT_FALSE(any_graphics(feeder));
    EXPECT_NE(screen_row(m, 18).find(" Not a valid MDL file!"), std::string::npos) << dialog_text(m);
    EXPECT_NE(screen_row(m, 20).find(" Press a key"), std::string::npos);
    EXPECT_EQ(dialog_text(m).find("Number of"), std::string::npos);
  }
}

// Counts and sizes that would size or index a buffer beyond its bound, or data that
// ends before the counts say: refused with a line that says why, and a key.
TEST_F(ModelViewerTest, DamagedModelsAreRefusedWithAReason) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;
  };
  auto with = [](auto change) {
    TestModel model = kite_model();
    change(model);
    return model.bytes();
  };
  const std::string kite = kite_model().bytes();
  // Header 84, skin 4 + 256, texture coordinates 4 x 12, faces 2 x 16, frames 2 x 44.
  ASSERT_EQ(kite.size(), 512u);
  const size_t texcoords_at = 344, triangles_at = 392;
  const std::string negative_group = le32(1) + le32(uint32_t(-3));
  // Says 1000 frames, holds one.
  const std::string big_group = le32(1) + le32(1000) + std::string(8 + 4, '\0') + frame_body(KITE);
  auto ends = [](const std::string& bytes) {
    return " Refused: the entry's " + std::to_string(bytes.size()) + " bytes end before its counts say";
  };
  struct Made {
    const char* what;
    std::string bytes;
    std::string reason;  // empty: the data ends
  };
  std::vector<Made> made = {
      {"5462 vertices", with([](TestModel& t) { t.num_verts = 5462; }),
       " Refused: 5462 vertices, where 0 to 5461 can be shown"},
      {"negative vertices", with([](TestModel& t) { t.num_verts = -1; }),
       " Refused: -1 vertices, where 0 to 5461 can be shown"},
      {"4096 faces", with([](TestModel& t) { t.num_tris = 4096; }), " Refused: 4096 faces, where 0 to 4095 can be shown"},
      {"negative faces", with([](TestModel& t) { t.num_tris = -7; }), " Refused: -7 faces, where 0 to 4095 can be shown"},
      {"no skins", with([](TestModel& t) { t.num_skins = 0; }), " Refused: 0 skins; a model has at least one"},
      {"negative skins", with([](TestModel& t) { t.num_skins = -2; }), " Refused: -2 skins; a model has at least one"},
      {"no frames", with([](TestModel& t) { t.num_frames = 0; }), " Refused: 0 frames; a model has at least one"},
      {"negative width", with([](TestModel& t) { t.skin_width = -16; }), " Refused: the skins are -16 x 16 pixels"},
      {"negative height", with([](TestModel& t) { t.skin_height = -1; }), " Refused: the skins are 16 x -1 pixels"},
      {"empty skin group", with([](TestModel& t) { t.skins = {group_skin({})}; }),
       " Refused: skin 1 is a group of 0 pictures"},
      {"negative skin group", with([&](TestModel& t) { t.skins = {negative_group}; }),
       " Refused: skin 1 is a group of -3 pictures"},
      {"second skin an empty group",
       with([](TestModel& t) { t.skins = {single_skin(skin_pixels(16, 16)), group_skin({})}; }),
       " Refused: skin 2 is a group of 0 pictures"},
      {"vertex index at the count", with([](TestModel& t) { t.triangles[1].vertex[1] = 4; }),
       " Refused: face 2 uses vertex 4 of 4"},
      {"negative vertex index", with([](TestModel& t) { t.triangles[0].vertex[2] = -1; }),
       " Refused: face 1 uses vertex -1 of 4"},
      // Its low 16 bits would name vertex 1.
      {"vertex index beyond 16 bits", with([](TestModel& t) { t.triangles[0].vertex[0] = 65537; }),
       " Refused: face 1 uses vertex 65537 of 4"},
      {"empty frame group", with([](TestModel& t) { t.frames[1] = group_frame({}); }),
       " Refused: frame 2 is a group of 0 frames"},
      {"frame group larger than the data", with([&](TestModel& t) { t.frames[1] = big_group; }), ""},
      {"cut in the header", kite.substr(0, 60), ""},
      {"cut in the skins", kite.substr(0, 200), ""},
      {"cut in the texture coordinates", kite.substr(0, texcoords_at + 20), ""},
      {"cut in the faces", kite.substr(0, triangles_at + 17), ""},
      {"last frame cut by a byte", kite.substr(0, kite.size() - 1), ""},
      {"huge skins", with([](TestModel& t) { t.skin_width = t.skin_height = 100000; }), ""},
      {"more skins than data", with([](TestModel& t) { t.num_skins = 2000000000; }), ""},
      {"more frames than data", with([](TestModel& t) { t.num_frames = 3; }), ""},
  };
  std::vector<Case> cases;
  for (Made& d : made) cases.push_back({d.what, d.bytes, d.reason.empty() ? ends(d.bytes) : d.reason});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open({{"progs/test.mdl", c.bytes}, {"after.txt", std::string(300, 'x')}});
    // Refused: the first key ends it. Taken: M would open the model view.
    ASSERT_TRUE(view(0, {Q, M, ESC}));
    EXPECT_EQ(feeder.next, 1u) << dialog_text(m);
    EXPECT_FALSE(any_graphics(feeder));
    const std::string text = dialog_text(m);
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_NE(text.find(" Press a key"), std::string::npos);
    EXPECT_EQ(text.find("Do you want"), std::string::npos);
  }
}

// A header cut by the entry's end: the counts past it are 0, not the next entry's bytes.
TEST_F(ModelViewerTest, CountsPastTheEndOfTheEntryAreZero) {
  struct Case {
    size_t kept;  // bytes of the kite's header in the entry
    const char* frames;
    const char* skins;
    const char* faces;
  };
  const std::string kite = kite_model().bytes();
  for (const Case c : {Case{52, " Number of Frames: 0 ", " Number of Skins: 1 ", "Faces:    0 Number of Vertices:    0"},
                       Case{64, " Number of Frames: 0 ", " Number of Skins: 1 ", "Faces:    0 Number of Vertices:    4"}}) {
    SCOPED_TRACE(c.kept);
    open({{"progs/test.mdl", kite.substr(0, c.kept)}, {"after.txt", std::string(300, '\x01')}});
    ASSERT_TRUE(view(0, {Q, M, ESC}));
    EXPECT_NE(screen_row(m, 17).find(c.frames), std::string::npos) << dialog_text(m);
    EXPECT_NE(screen_row(m, 18).find(c.skins), std::string::npos) << dialog_text(m);
    EXPECT_NE(screen_row(m, 20).find(c.faces), std::string::npos) << dialog_text(m);
    const std::string reason = " Refused: the entry's " + std::to_string(c.kept) + " bytes end before its counts say";
    EXPECT_NE(dialog_text(m).find(reason), std::string::npos) << dialog_text(m);
  }
}

// The entry's length says more than the file holds: the data ends where the file does.
TEST_F(ModelViewerTest, DataBeyondTheEndOfThePackFileIsMissing) {
  TestModel model = kite_model();
  model.num_frames = 3;
  std::string pack = pack_bytes({{"progs/test.mdl", model.bytes()}});
  const size_t record = pack.size() - 64;
  for (int i = 0; i < 4; ++i) pack[record + 60 + size_t(i)] = char(100000 >> (8 * i));
  write_file("pack.pak", pack);
  reset_program_state();
  ASSERT_EQ(load_pack("pack.pak").status, -1);
  ASSERT_EQ(pack_state.entries[0].file_len, 100000);
  ASSERT_TRUE(view(0, {Q, M, ESC}));
  // Behind the model lies only the directory, 64 bytes.
  const std::string reason =
      " Refused: the entry's " + std::to_string(pack.size() - 12) + " bytes end before its counts say";
  EXPECT_NE(dialog_text(m).find(reason), std::string::npos) << dialog_text(m);
}

TEST_F(ModelViewerTest, LargestCountsAreTaken) {
  TestModel model = kite_model();
  model.texcoords.assign(5461, MdlTexCoord{0, 1, 1});
  model.triangles.assign(4095, MdlTriangle{1, {0, 5460, 2730}});
  const std::vector<Packed> verts(5461, Packed{100, 100, 100});
  model.frames = {simple_frame(verts)};
  ASSERT_TRUE(show_model(model.bytes(), {ESC}));
  EXPECT_EQ(feeder.next, 2u);
  ASSERT_GE(feeder.snapshots.size(), 3u);
  EXPECT_EQ(feeder.snapshots[2].mode, 0x13);
}

TEST_F(ModelViewerTest, SkinViewStepsThroughSkinsAndShowsAGroupsFirstPicture) {
  TestModel model = kite_model();
  const std::string a = skin_pixels(16, 16, 1), b1 = skin_pixels(16, 16, 2), b2 = skin_pixels(16, 16, 3),
                    c = skin_pixels(16, 16, 4);
  model.skins = {single_skin(a), group_skin({b1, b2}), single_skin(c)};
  open({{"progs/test.mdl", model.bytes()}});
  const Key plus{0x0D, '+'}, minus{0x0C, '-'}, keypad_plus{0x4E, '+'};
  ASSERT_TRUE(view(0, {Key{0x1F, 's'}, plus, keypad_plus, plus, minus, minus, minus, Q, RIGHT, ZERO}));
  EXPECT_EQ(feeder.next, 10u);
  EXPECT_EQ(m.vga().mode, 0x03);
  // The skin at the top-left, rows 320 bytes apart; nothing else on the screen.
  auto shows = [](const std::string& frame, const std::string& skin) {
    std::string want(64000, '\0');
    for (int y = 0; y < 16; ++y) want.replace(size_t(y * 320), 16, skin.substr(size_t(y * 16), 16));
    return same_bytes(frame, want);
  };
  const std::string* expected[] = {&a, &b1, &c, &c, &b1, &a, &a, &a, &a};
  ASSERT_EQ(feeder.snapshots.size(), 11u);
  for (size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(feeder.snapshots[i + 2].mode, 0x13);
    EXPECT_TRUE(shows(feeder.snapshots[i + 2].graphics, *expected[i]));
    EXPECT_EQ(feeder.snapshots[i + 2].dac, model_test_palette());
  }
  // Esc leaves as well.
  ASSERT_TRUE(view(0, {Key{0x1F, 'S'}, ESC}));
  EXPECT_EQ(feeder.next, 2u);
  EXPECT_EQ(m.vga().mode, 0x03);
}

// Skins larger than the screen are shown reduced by the smallest whole n that fits them:
// every n-th pixel of every n-th row, at the top-left. The model view textures with the
// same reduced skin: a model of a large skin draws the picture of the same model with
// that skin reduced beforehand (by the test) and its texture coordinates divided by n.
TEST_F(ModelViewerTest, SkinsLargerThanTheScreenAreReducedByAWholeFactor) {
  struct Case {
    int32_t width, height, n;
  };
  for (const Case c : {Case{321, 8, 2}, Case{8, 201, 2}, Case{640, 400, 2}, Case{641, 10, 3}, Case{4096, 256, 13},
                       Case{1024, 256, 4}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const std::string big = skin_pixels(c.width, c.height, 3);
    // The reduction, decoded here: columns and rows 0, n, 2n, ... below the size.
    const int32_t w = (c.width + c.n - 1) / c.n, h = (c.height + c.n - 1) / c.n;
    ASSERT_LE(w, 320);
    ASSERT_LE(h, 200);
    if (c.n > 1) {  // and n - 1 would not fit
      ASSERT_TRUE((c.width + c.n - 2) / (c.n - 1) > 320 || (c.height + c.n - 2) / (c.n - 1) > 200);
    }
    std::string small, screen(64000, '\0');
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        small += big[size_t(y * c.n * c.width + x * c.n)];
        screen[size_t(y * 320 + x)] = small.back();
      }
    TestModel model = kite_model();
    model.skin_width = c.width;
    model.skin_height = c.height;
    model.skins = {single_skin(big), single_skin(skin_pixels(c.width, c.height, 4))};
    // Coordinates on multiples of n; where the half width is one too, two on the seam of
    // a back-facing face (whose shift by half the width is then n times the reduced one's).
    const int32_t sw = c.width - c.width % (2 * c.n), sh = c.height - c.height % c.n;
    const int32_t seam = c.width % (2 * c.n) == 0 ? 1 : 0;
    model.texcoords = {{0, sw / 2, 0}, {0, 0, sh / 2}, {seam, 0, sh - c.n}, {seam, sw / 2 - c.n, sh - c.n}};
    model.triangles = {{1, {0, 1, 2}}, {0, {1, 3, 2}}};
    open({{"progs/test.mdl", model.bytes()}});
    ASSERT_TRUE(view(0, {Key{0x1F, 's'}, Key{0x0D, '+'}, ZERO}));
    ASSERT_EQ(feeder.snapshots.size(), 4u);
    EXPECT_TRUE(same_bytes(feeder.snapshots[2].graphics, screen));
    EXPECT_NE(feeder.snapshots[3].graphics, screen);  // the second skin
    EXPECT_EQ(m.vga().mode, 0x03);

    ASSERT_TRUE(show_model(model.bytes(), {RIGHT, ESC}));
    const std::vector<std::string> drawn = pictures();
    TestModel reduced = model;
    reduced.skin_width = w;
    reduced.skin_height = h;
    reduced.skins = {single_skin(small), single_skin(std::string(size_t(w * h), '\1'))};
    for (MdlTexCoord& t : reduced.texcoords) t = {t.on_seam, t.s / c.n, t.t / c.n};
    ASSERT_TRUE(show_model(reduced.bytes(), {RIGHT, ESC}));
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FALSE(drawn_box(drawn[0]).empty());
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_TRUE(same_bytes(drawn[i], pictures()[i])) << "picture " << i;
  }
  TestModel full = kite_model();
  full.skin_width = 320;
  full.skin_height = 200;
  full.skins = {single_skin(skin_pixels(320, 200))};
  full.texcoords = {{0, 160, 0}, {0, 0, 100}, {0, 319, 100}, {0, 160, 199}};
  ASSERT_TRUE(show_model(full.bytes(), {ESC}));
  ASSERT_EQ(feeder.snapshots.size(), 3u);
  EXPECT_FALSE(drawn_box(feeder.snapshots[2].graphics).empty());
}

// What the model view should show after each key, kept by the test from the key table.
struct ViewState {
  int rx = 0, ry = 0, rz = 0, eye = 512, frame = 1;
  RefPoint move{0, 0, 0};
  bool normalise = true, centre = true;
};

int wrapped(int angle) { return angle < 0 ? 71 : angle > 71 ? 0 : angle; }

TEST_F(ModelViewerTest, EveryKeyOfTheTableDoesWhatItSays) {
  const TestModel model = kite_model();
  const std::vector<Packed>* frames[] = {&KITE, &KITE_LIFTED};
  struct Step {
    Key key;
    int times;
  };
  // Up 12 takes the angle round through 0 and stops at 310 degrees: seen edge-on, at
  // 270, the kite is slivers whose rows of a single column are not filled, and its
  // drawn box falls short of its vertices'.
  const std::vector<Step> steps = {
      {UP, 3},    {DOWN, 5}, {LEFT, 4},     {RIGHT, 6},    {HOME, 3},     {PGUP, 5},       {A, 10},
      {Z, 4},     {S, 3},    {X, 1},        {D, 4},        {C, 2},        {B, 3},          {V, 5},
      {F1, 1},    {KP_PLUS, 1}, {F2, 1},    {KP_MINUS, 1}, {KP_MINUS, 1}, {F1, 1},         {F2, 1},
      {S, 2},     {KP_PLUS, 1}, {KP_PLUS, 1}, {Q, 1},      {PLUS, 1},     {MINUS, 1},      {LBRACKET, 1},
      {RBRACKET, 1}, {ENTER, 1}, {UP, 12},  {PGUP, 40}};
  std::vector<Key> keys;
  for (const Step& s : steps) keys.insert(keys.end(), size_t(s.times), s.key);
  keys.push_back(ESC);
  ASSERT_TRUE(show_model(model.bytes(), keys));
  const std::vector<std::string> shown = pictures();
  ASSERT_EQ(shown.size(), keys.size());  // the first picture and one after each key but Esc

  ViewState v;
  // A frame change, F1 and F2 load the frame afresh: the moves go, the eye is back at 512.
  auto load = [&] {
    v.eye = 512;
    v.move = {0, 0, 0};
  };
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) {
      const Key k = keys[i - 1];
      ViewState before = v;
      switch (k.scan) {
        case 0x48: v.rx = wrapped(v.rx - 1); break;
        case 0x50: v.rx = wrapped(v.rx + 1); break;
        case 0x4B: v.ry = wrapped(v.ry - 1); break;
        case 0x4D: v.ry = wrapped(v.ry + 1); break;
        case 0x47: v.rz = wrapped(v.rz - 1); break;
        case 0x49: v.rz = wrapped(v.rz + 1); break;
        case 0x1E: v.eye -= 10; break;
        case 0x2C: v.eye += 10; break;
        case 0x1F: v.move.y += 10; break;
        case 0x2D: v.move.y -= 10; break;
        case 0x20: v.move.z += 10; break;
        case 0x2E: v.move.z -= 10; break;
        case 0x30: v.move.x += 10; break;
        case 0x2F: v.move.x -= 10; break;
        case 0x3B: v.normalise = !v.normalise, load(); break;
        case 0x3C: v.centre = !v.centre, load(); break;
        case 0x4E:
          if (v.frame < 2) ++v.frame, load();
          break;
        case 0x4A:
          if (v.frame > 1) --v.frame, load();
          break;
        default: break;
      }
      // A key that changes nothing (a frame key at either end, keys of no row) draws
      // the same picture again.
      const bool same = v.rx == before.rx && v.ry == before.ry && v.rz == before.rz && v.eye == before.eye &&
                        v.frame == before.frame && v.move.x == before.move.x && v.move.y == before.move.y &&
                        v.move.z == before.move.z && v.normalise == before.normalise && v.centre == before.centre;
      EXPECT_EQ(shown[i] == shown[i - 1], same) << "key " << i << " (scan " << int(k.scan) << ")";
    }
    std::vector<RefPoint> points =
        reference_vertices(*frames[v.frame - 1], model.scale, model.origin, v.normalise, v.centre);
    for (RefPoint& p : points) p = {p.x + v.move.x, p.y + v.move.y, p.z + v.move.z};
    EXPECT_TRUE(boxes_match(drawn_box(shown[i]), reference_box(points, v.rx, v.ry, v.rz, v.eye)))
        << "after key " << i;
  }
}

TEST_F(ModelViewerTest, SeventyTwoTurnsComeBackAndOneLeftIsAngleSeventyOne) {
  std::vector<Key> keys(72, RIGHT);
  keys.push_back(LEFT);
  keys.insert(keys.end(), 71, RIGHT);  // from 71 on round to 70
  keys.push_back(ESC);
  ASSERT_TRUE(show_model(kite_model().bytes(), keys));
  const std::vector<std::string> shown = pictures();
  ASSERT_EQ(shown.size(), 72u + 1 + 71 + 1);
  EXPECT_TRUE(same_bytes(shown[72], shown[0]));
  EXPECT_TRUE(same_bytes(shown[73], shown[71]));  // Left from 0 is index 71, as 71 Rights
  EXPECT_TRUE(same_bytes(shown[73 + 71], shown[70]));
  EXPECT_FALSE(same_bytes(shown[1], shown[0]));
}

TEST_F(ModelViewerTest, BrightnessKeysScaleTheGamePalette) {
  // Components chosen for the rules: truncation, the limit 63, and a negative
  // percentage whose truncated products below 0 come out as 63.
  std::string palette(768, '\0');
  const uint8_t components[] = {0, 19, 20, 40, 61, 63};
  for (size_t i = 0; i < sizeof components; ++i) palette[i] = char(components[i]);
  write_file("needed/zeb.pal", palette);
  std::vector<Key> keys = {RBRACKET};                // 105
  keys.insert(keys.end(), 3, LBRACKET);              // 90
  keys.insert(keys.end(), 19, LBRACKET);             // -5
  keys.insert(keys.end(), 21, RBRACKET);             // 100
  keys.insert(keys.end(), 20, RBRACKET);             // 200
  keys.push_back(ESC);
  ASSERT_TRUE(show_model(kite_model().bytes(), keys));
  auto dac = [&](size_t picture) {
    const std::string& d = feeder.snapshots[picture + 2].dac;
    return std::vector<int>(d.begin(), d.begin() + 6);
  };
  EXPECT_EQ(dac(0), (std::vector<int>{0, 19, 20, 40, 61, 63}));
  EXPECT_EQ(dac(1), (std::vector<int>{0, 19, 21, 42, 63, 63}));  // 105%: 64.05 stops at 63
  EXPECT_EQ(dac(4), (std::vector<int>{0, 17, 18, 36, 54, 56}));  // 90%
  EXPECT_EQ(dac(23), (std::vector<int>{0, 0, 63, 63, 63, 63}));  // -5%: 19 gives -0.95 -> 0, 20 gives -1
  EXPECT_EQ(dac(44), (std::vector<int>{0, 19, 20, 40, 61, 63}));
  EXPECT_EQ(dac(64), (std::vector<int>{0, 38, 40, 63, 63, 63}));
  // The picture itself does not change.
  EXPECT_TRUE(pictures()[64] == pictures()[0]);
}

// A frame group shows its first member, and the keypad steps through its members as
// through frames: each picture lies where the reference puts that member's vertices.
TEST_F(ModelViewerTest, FrameGroupsAreSteppedThroughMemberByMember) {
  const std::vector<Packed> wide = {{128, 128, 228}, {128, 228, 128}, {128, 28, 108}, {168, 128, 48}};
  TestModel model = kite_model();
  struct Case {
    std::vector<std::string> frames;
    std::vector<const std::vector<Packed>*> members;
  };
  const Case cases[] = {
      {{simple_frame(KITE), group_frame({KITE_LIFTED, wide})}, {&KITE, &KITE_LIFTED, &wide}},
      {{group_frame({wide}), simple_frame(KITE)}, {&wide, &KITE}},
      {{group_frame({KITE_LIFTED, KITE, wide})}, {&KITE_LIFTED, &KITE, &wide}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members.size());
    model.frames = c.frames;
    // Forward through every member and one press past the last, then back to the first
    // and one press before it.
    const size_t count = c.members.size();
    std::vector<Key> keys(count, KP_PLUS);
    keys.insert(keys.end(), count, KP_MINUS);
    keys.push_back(ESC);
    ASSERT_TRUE(show_model(model.bytes(), keys));
    const std::vector<std::string> p = pictures();
    ASSERT_EQ(p.size(), 2 * count + 1);
    for (size_t i = 0; i < p.size(); ++i) {
      SCOPED_TRACE(i);
      const size_t member = i <= count ? std::min(i, count - 1) : (i <= 2 * count - 1 ? 2 * count - 1 - i : 0);
      const std::vector<RefPoint> points = reference_vertices(*c.members[member], model.scale, model.origin, true, true);
      EXPECT_TRUE(boxes_match(drawn_box(p[i]), reference_box(points, 0, 0, 0, 512)));
    }
    EXPECT_TRUE(p[count] == p[count - 1]);  // no member after the last
    EXPECT_TRUE(p[2 * count] == p[0]);
    EXPECT_EQ(m.vga().mode, 0x03);
  }
}

// A back-facing triangle takes its seam vertices from the skin's back half.
TEST_F(ModelViewerTest, SeamRuleMovesBackFacingSeamVerticesToTheBackHalf) {
  struct Case {
    int32_t faces_front, on_seam;
    uint8_t colour;
  };
  for (const Case c : {Case{1, 1, 10}, Case{0, 0, 10}, Case{0, 1, 20}}) {
    SCOPED_TRACE(testing::Message() << "faces_front " << c.faces_front << ", on_seam " << c.on_seam);
    TestModel model = kite_model();
    std::string skin;
    for (int y = 0; y < 16; ++y) skin += std::string(8, char(10)) + std::string(8, char(20));
    model.skins = {single_skin(skin)};
    model.texcoords = {{c.on_seam, 4, 0}, {c.on_seam, 0, 8}, {c.on_seam, 7, 8}, {c.on_seam, 4, 15}};
    for (MdlTriangle& t : model.triangles) t.faces_front = c.faces_front;
    ASSERT_TRUE(show_model(model.bytes(), {ESC}));
    const std::string frame = pictures()[0];
    std::set<uint8_t> colours(frame.begin(), frame.end());
    EXPECT_EQ(colours, (std::set<uint8_t>{0, c.colour}));
  }
}

// Two squares, one behind the other: the nearer one covers the overlap, whichever its
// index; half a turn about Y brings the other one to the front.
TEST_F(ModelViewerTest, PaintersOrderDrawsFarToNear) {
  TestModel model;
  std::string skin;
  for (int y = 0; y < 16; ++y) skin += std::string(8, char(10)) + std::string(8, char(20));
  model.skins = {single_skin(skin)};
  // Vertices 0-3: a square at model x 40 (near); 4-7: a larger one at x -40 (far).
  const std::vector<Packed> verts = {{168, 98, 98},  {168, 158, 98}, {168, 158, 158}, {168, 98, 158},
                                     {88, 68, 68},   {88, 188, 68},  {88, 188, 188},  {88, 68, 188}};
  model.texcoords = {{0, 2, 2}, {0, 5, 2}, {0, 5, 5}, {0, 2, 5}, {0, 10, 2}, {0, 13, 2}, {0, 13, 5}, {0, 10, 5}};
  // The near square first, so index order alone would put the far one on top.
  model.triangles = {{1, {0, 1, 2}}, {1, {0, 2, 3}}, {1, {4, 5, 6}}, {1, {4, 6, 7}}};
  model.frames = {simple_frame(verts)};
  std::vector<Key> keys(36, RIGHT);
  keys.push_back(ESC);
  ASSERT_TRUE(show_model(model.bytes(), keys));
  const std::vector<std::string> shown = pictures();
  EXPECT_EQ(uint8_t(shown[0][100 * 320 + 160]), 10);
  EXPECT_EQ(uint8_t(shown[36][100 * 320 + 160]), 20);
}

// The view is a rotation of the model, never its mirror image: facing the viewer, the
// model's right (negative model y) is on the viewer's left. Two triangles, one on
// either side, told apart by the skin's halves; from behind or upside down the sides
// change places.
TEST_F(ModelViewerTest, ModelsRightIsOnTheViewersLeftFromTheFront) {
  TestModel model;
  std::string skin;
  for (int y = 0; y < 16; ++y) skin += std::string(8, char(10)) + std::string(8, char(20));
  model.skins = {single_skin(skin)};
  // Vertices 0-2 at model y -80 to -20 (the right), 3-5 at y 20 to 80 (the left).
  const std::vector<Packed> verts = {{128, 48, 98},  {128, 108, 98}, {128, 78, 168},
                                     {128, 148, 98}, {128, 208, 98}, {128, 178, 168}};
  model.texcoords = {{0, 2, 2}, {0, 5, 2}, {0, 3, 5}, {0, 10, 2}, {0, 13, 2}, {0, 11, 5}};
  model.triangles = {{1, {0, 1, 2}}, {1, {3, 4, 5}}};
  model.frames = {simple_frame(verts)};
  struct Case {
    const char* what;
    Key key;
    int times;
    bool right_on_the_left;
  };
  for (const Case c : {Case{"from the front", RIGHT, 0, true}, Case{"from behind", RIGHT, 36, false},
                       Case{"upside down", PGUP, 36, false}}) {
    SCOPED_TRACE(c.what);
    std::vector<Key> keys(size_t(c.times), c.key);
    keys.push_back(ESC);
    ASSERT_TRUE(show_model(model.bytes(), keys));
    const std::string shown = pictures()[size_t(c.times)];
    // Columns of the right's colour (10) and of the left's (20).
    int right_low = 320, right_high = -1, left_low = 320, left_high = -1;
    for (int i = 0; i < 64000; ++i) {
      const int x = i % 320;
      if (shown[size_t(i)] == 10) right_low = std::min(right_low, x), right_high = std::max(right_high, x);
      if (shown[size_t(i)] == 20) left_low = std::min(left_low, x), left_high = std::max(left_high, x);
    }
    ASSERT_GE(right_high, 0);
    ASSERT_GE(left_high, 0);
    const std::string columns = std::to_string(right_low) + "-" + std::to_string(right_high) + " and " +
                                std::to_string(left_low) + "-" + std::to_string(left_high);
    if (c.right_on_the_left) EXPECT_LT(right_high, left_low) << columns;
    else EXPECT_LT(left_high, right_low) << columns;
  }
}

// ---- the mends

// Coordinates outside the skin are clamped onto its edge: the picture is the one of
// the clamped coordinates, and every pixel is a texel of the skin.
TEST_F(ModelViewerTest, TextureCoordinatesOutsideTheSkinAreClamped) {
  TestModel outside = kite_model(), clamped = kite_model();
  outside.texcoords = {{0, -5, -9}, {0, -40, 300}, {1, 1000, 8}, {1, 8, 15000}};
  clamped.texcoords = {{0, 0, 0}, {0, 0, 15}, {1, 15, 8}, {1, 8, 15}};
  for (MdlTriangle& t : outside.triangles) t.faces_front = 0;  // the seam pushes s further
  for (MdlTriangle& t : clamped.triangles) t.faces_front = 0;
  ASSERT_TRUE(show_model(clamped.bytes(), {ESC}));
  const std::string want = pictures()[0];
  ASSERT_TRUE(show_model(outside.bytes(), {ESC}));
  const std::string got = pictures()[0];
  EXPECT_TRUE(same_bytes(got, want));
  const std::string skin = skin_pixels(16, 16);
  for (char c : got) ASSERT_TRUE(c == 0 || skin.find(c) != std::string::npos);
}

// render_model on view vertices set by the test, with the rotation tables of angle 0.
class RenderModel : public ModelViewerTest {
 protected:
  void SetUp() override {
    ModelViewerTest::SetUp();
    sine_table[0] = 0;
    cosine_table[0] = 1;
    skin = farmalloc(64000);
    back = farmalloc(64000);
    std::memset(far_bytes(skin), 5, 64000);
    header.num_verts = 3;
    header.num_tris = 1;
    header.skin_width = header.skin_height = 16;
  }
  // The number of pixels drawn for one triangle of these vertices.
  int drawn(const std::vector<ViewVertex>& verts, int16_t eye) {
    eye_distance = eye;
    header.num_verts = int32_t(verts.size());
    std::vector<ViewVertex> view(verts.size());
    const MdlTexCoord tc[3] = {{0, 0, 0}, {0, 15, 0}, {0, 0, 15}};
    const MdlTriangle tri{1, {0, 1, 2}};
    float key = 0;
    draw_order[0] = 0;
    render_model(0, 0, 0, verts.data(), tc, &tri, header, &key, view.data(), skin, back);
    const uint8_t* b = far_bytes(back);
    return int(std::count(b, b + 64000, 5));
  }
  FarPtr skin, back;
  MdlHeader header{};
};

TEST_F(RenderModel, TrianglesWithAVertexOnOrBehindTheEyeOrBeyond16BitsAreLeftOut) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<ViewVertex> verts;
    int16_t eye;
    bool shown;
  };
  const Case cases[] = {
      {"in front", {{-50, -50, 0}, {50, -50, 0}, {0, 50, 100}}, 512, true},
      {"a vertex on the eye", {{-50, -50, 0}, {50, -50, 0}, {0, 50, 512}}, 512, false},
      {"a vertex behind the eye", {{-50, -50, 0}, {50, -50, 0}, {0, 50, 600}}, 512, false},
      {"all behind the eye", {{-50, -50, 0}, {50, -50, 0}, {0, 50, 10}}, -88, false},
      {"projected beyond 16 bits", {{-50, -50, 0}, {50, -50, 0}, {200, 50, 511.99f}}, 512, false},
      {"spread beyond 16 bits", {{-30000, -50, 256}, {30000, -50, 256}, {0, 50, 256}}, 512, false},
      {"just within 16 bits", {{-16000, -50, 256}, {16000, -50, 256}, {0, 50, 256}}, 512, true},
      {"a vertex that is no number", {{-50, -50, 0}, {50, -50, 0}, {nan, 50, 0}}, 512, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.shown) EXPECT_GT(drawn(c.verts, c.eye), 100);
    else EXPECT_EQ(drawn(c.verts, c.eye), 0);
  }
}

// The neighbour exchanges give the order a bubble sort gives, from any previous order,
// with ties and keys that are no number among them.
TEST_F(RenderModel, DrawOrderIsTheBubbleSortOfTheDepthKeys) {
  uint32_t s = 5;
  auto next = [&](uint32_t n) {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) % n;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const int16_t verts = 60, tris = int16_t(1 + next(200));
    std::vector<ViewVertex> model(static_cast<size_t>(verts)), view(static_cast<size_t>(verts));
    for (ViewVertex& v : model) {
      const uint32_t pick = next(10);
      v = {float(next(200)) - 100, float(next(200)) - 100, pick == 0 ? nan : float(next(6)) * 10 - 30};
    }
    std::vector<MdlTriangle> triangles(static_cast<size_t>(tris));
    for (MdlTriangle& t : triangles) t = {1, {int32_t(next(60)), int32_t(next(60)), int32_t(next(60))}};
    std::vector<MdlTexCoord> tc(static_cast<size_t>(verts), MdlTexCoord{0, 1, 1});
    std::vector<float> keys(static_cast<size_t>(tris));
    std::vector<uint16_t> before(static_cast<size_t>(tris));
    std::iota(before.begin(), before.end(), uint16_t(0));
    for (size_t i = before.size(); i > 1; --i) std::swap(before[i - 1], before[next(uint32_t(i))]);
    std::copy(before.begin(), before.end(), draw_order);
    header.num_verts = verts;
    header.num_tris = tris;
    eye_distance = 512;
    render_model(0, 0, 0, model.data(), tc.data(), triangles.data(), header, keys.data(), view.data(), skin, back);
    std::vector<uint16_t> want = before;
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (size_t k = 0; k + 1 < want.size(); ++k)
        if (keys[want[k]] > keys[want[k + 1]]) std::swap(want[k], want[k + 1]), swapped = true;
    }
    ASSERT_EQ(std::vector<uint16_t>(draw_order, draw_order + tris), want);
  }
}

// A frame whose bounding box lies within one unit of the origin keeps its size: close
// up, it is drawn where its vertices are.
TEST_F(ModelViewerTest, FrameWithinOneUnitOfTheOriginIsNormalisedByOne) {
  TestModel model = kite_model();
  for (int a = 0; a < 3; ++a) {
    model.scale[a] = 0.004f;
    model.origin[a] = -0.5f;
  }
  std::vector<Key> keys(51, A);  // the eye at 2 units
  keys.push_back(ESC);
  ASSERT_TRUE(show_model(model.bytes(), keys));
  const std::vector<RefPoint> points = reference_vertices(KITE, model.scale, model.origin, true, true);
  EXPECT_TRUE(boxes_match(drawn_box(pictures()[51]), reference_box(points, 0, 0, 0, 2)));
}

// A frame group before the current frame is stepped over by its real size: the frame
// after a group of three is the fifth frame the view steps through.
TEST_F(ModelViewerTest, FrameAfterAGroupIsTheRightOne) {
  const std::vector<Packed> third = {{100, 150, 200}, {110, 60, 90}, {140, 90, 30}, {90, 200, 100}};
  TestModel model = kite_model();
  model.frames = {simple_frame(KITE), group_frame({KITE_LIFTED, KITE, KITE_LIFTED}), simple_frame(third)};
  open({{"progs/test.mdl", model.bytes()}});
  MdlHeader header{};
  dos_lseek(pack_state.handle, pack_state.entries[0].file_pos, DOS_SEEK_SET);
  dos_read(pack_state.handle, &header, MDL_HEADER_READ);
  ASSERT_EQ(check_model(0, header).fault, MDL_FINE);
  ASSERT_TRUE(open_model_view(0, header));
  set_mode_13h();
  EXPECT_EQ(model_view.frame_members, 5);
  model_view.frame = 5;
  load_model_frame();
  const std::vector<RefPoint> want = reference_vertices(third, model.scale, model.origin, true, true);
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(model_view.model_vertices[i].x, want[i].x, 1e-3) << i;
    EXPECT_NEAR(model_view.model_vertices[i].y, want[i].y, 1e-3) << i;
    EXPECT_NEAR(model_view.model_vertices[i].z, want[i].z, 1e-3) << i;
  }
  close_model_view();
}

TEST_F(ModelViewerTest, AnEyeMovedThroughTheModelLeavesOutWhatIsBehindIt) {
  // 45 presses of A put the eye at 62 units, inside the kite; 60 put it behind it all.
  std::vector<Key> keys(60, A);
  keys.push_back(ESC);
  ASSERT_TRUE(show_model(kite_model().bytes(), keys));
  const std::vector<std::string> shown = pictures();
  EXPECT_TRUE(drawn_box(shown[60]).empty());
  for (size_t i = 0; i < shown.size(); ++i) {
    // Each triangle is drawn only while all its vertices lie in front of the eye.
    const std::vector<RefPoint> p = reference_vertices(KITE, kite_model().scale, kite_model().origin, true, true);
    const int eye = 512 - 10 * int(i);
    const bool first = p[0].z < eye && p[1].z < eye && p[2].z < eye;
    const bool second = p[1].z < eye && p[3].z < eye && p[2].z < eye;
    EXPECT_EQ(drawn_box(shown[i]).empty(), !first && !second) << i;
  }
}

}  // namespace
