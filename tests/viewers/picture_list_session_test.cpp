// F5 on the entries that hold lists of pictures, in the real zeb binary, headless with a
// key script: a sprite's frames (a group's pictures counted as frames), each screen
// dumped as PNG and compared with the test's own decoding of the file it made; the
// stepping keys; the refusals of damaged data; and the real files of the realdata folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/machine.h"
#include "platform/frontends/screen_render.h"
#include "tests/browser/pack_fixture.h"
#include "tests/platform/run_binary.h"
#include "tests/viewers/picture_fixture.h"

namespace {

// The browser's bar starts on the fifth entry: four in front put the entry under it.
std::string pack_with_fifth(const std::string& name, const std::string& data) {
  return pack_bytes({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}, {"d.txt", "d"}, {name, data}});
}

// A picture of the test: width, height and its pixels row by row.
struct Pic {
  int32_t w, h;
  std::string pixels;
};

Pic pic(int32_t w, int32_t h, uint32_t seed) { return Pic{w, h, test_pixels(size_t(w) * size_t(h), seed)}; }

// The smallest whole n for which every n-th pixel of every n-th row fits the room,
// found by trying each in turn.
int32_t factor_to_fit(int32_t w, int32_t h, int32_t room_w, int32_t room_h) {
  for (int32_t n = 1;; ++n)
    if ((w + n - 1) / n <= room_w && (h + n - 1) / n <= room_h) return n;
}

// The screen with `p` at the top-left, reduced to fit the room, on `background`;
// pixels of colour `transparent` leave the background.
std::string screen_of(const Pic& p, int room_h = 200, int transparent = -1, char background = 0) {
  std::string s(64000, background);
  const int32_t n = factor_to_fit(p.w, p.h, 320, room_h);
  for (int32_t y = 0; y * n < p.h; ++y)
    for (int32_t x = 0; x * n < p.w; ++x) {
      const char c = p.pixels[size_t(y * n * p.w + x * n)];
      if (uint8_t(c) != transparent) s[size_t(y * 320 + x)] = c;
    }
  return s;
}

// What a dump of mode 13h shows for `frame` with the 6-bit `dac`.
std::string rgb_in(const std::string& frame, const std::string& dac) {
  Machine m;
  std::copy(dac.begin(), dac.end(), m.vga().dac.begin());
  m.vga().mode = 0x13;
  std::memcpy(m.graphics_memory(), frame.data(), 64000);
  std::vector<uint8_t> rgb;
  render_graphics_rgb(m, rgb);
  return std::string(rgb.begin(), rgb.end());
}

// The background of a palette of the file's own: its darkest colour, the first of equals.
char darkest(const std::string& dac) {
  int best = 0;
  for (int i = 1; i < 256; ++i)
    if (uint8_t(dac[size_t(3 * i)]) + uint8_t(dac[size_t(3 * i + 1)]) + uint8_t(dac[size_t(3 * i + 2)]) <
        uint8_t(dac[size_t(3 * best)]) + uint8_t(dac[size_t(3 * best + 1)]) + uint8_t(dac[size_t(3 * best + 2)]))
      best = i;
  return char(best);
}

std::string png_rgb(const std::string& path) {
  int w = 0, h = 0;
  std::string rgb;
  EXPECT_TRUE(read_stored_png(path, w, h, rgb)) << path;
  return rgb;
}

// ---- sprites, made here

std::string spr_picture(const Pic& p) { return le32(uint32_t(-p.w / 2)) + le32(uint32_t(p.h / 2)) + le32(uint32_t(p.w)) + le32(uint32_t(p.h)) + p.pixels; }
std::string spr_single(const Pic& p) { return le32(0) + spr_picture(p); }
std::string spr_group(const std::vector<Pic>& pics) {
  std::string out = le32(1) + le32(uint32_t(pics.size()));
  for (size_t i = 0; i < pics.size(); ++i) out += le_float(0.1f * float(i + 1));
  for (const Pic& p : pics) out += spr_picture(p);
  return out;
}
std::string spr_header(int32_t version, int32_t frames) {
  return "IDSP" + le32(uint32_t(version)) + le32(2) + le_float(30) + le32(64) + le32(64) + le32(uint32_t(frames)) +
         le_float(0) + le32(0);
}
// Version 2: its own header, the colour count and the palette.
std::string spr_own_palette_header(int32_t frames, const std::string& palette, uint16_t colours = 256) {
  return "IDSP" + le32(2) + le32(2) + le32(3) + le_float(30) + le32(64) + le32(64) + le32(uint32_t(frames)) +
         le_float(0) + le32(0) + le16(colours) + palette;
}

class PictureListSession : public testing::Test {
 protected:
  RunResult run(const std::string& pack, const std::string& keys) {
    std::filesystem::remove_all("dumps");
    write_file("pack.pak", pack);
    write_file("keys.txt", keys);
    return run_binary(ZEB_BINARY, {"--display=headless", "--keys=keys.txt", "--dump-dir=dumps", "pack.pak"});
  }
  std::string game_dac() const { return read_file(std::string(ZEB_BUILD_DIR) + "/needed/zeb.pal"); }
  TempDir dir;
};

// Two frames of different sizes, then a group of two pictures (one larger than the
// screen, reduced) and a last frame: + and keypad + step forward, - and keypad - back,
// each stopping at the ends; transparent pixels (255) leave the screen black; any other
// key returns to the list.
TEST_F(PictureListSession, SpriteFramesAndAGroupsPicturesStepInOrder) {
  Pic a = pic(40, 30, 1), b = pic(100, 7, 2), c = pic(20, 50, 3), d = pic(700, 90, 4), e = pic(8, 8, 5);
  for (size_t i = 0; i < a.pixels.size(); i += 7) a.pixels[i] = char(255);
  const std::string sprite = spr_header(1, 4) + spr_single(a) + spr_single(b) + spr_group({c, d}) + spr_single(e);
  const std::vector<const Pic*> order = {&a, &b, &c, &d, &e};
  const std::string pack = pack_with_fifth("progs/s_test.spr", sprite);
  const RunResult r = run(pack, "Space F5 dump=p0 + dump=p1 KP+ dump=p2 + dump=p3 + dump=p4 + dump=p5 "
                                "- dump=p6 KP- dump=p7 - dump=p8 - dump=p9 - dump=p10 - dump=p11 x dump=back Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  const int shown[] = {0, 1, 2, 3, 4, 4, 3, 2, 1, 0, 0, 0};
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const std::string want = rgb_in(screen_of(*order[size_t(shown[i])], 200, 255), game_dac());
    EXPECT_TRUE(same_bytes(png_rgb("dumps/p" + std::to_string(i) + ".png"), want));
  }
  EXPECT_NE(read_file("dumps/back.txt").find("progs/s_test.spr"), std::string::npos);
  EXPECT_EQ(read_file("pack.pak"), pack);
}

TEST_F(PictureListSession, SpriteViewReturnsOnAnyOtherKey) {
  const std::string sprite = spr_header(1, 2) + spr_single(pic(16, 16, 1)) + spr_single(pic(16, 16, 2));
  for (const char* key : {"Space", "Esc", "Right", "F1", "0", "=", "Enter"}) {
    SCOPED_TRACE(key);
    const RunResult r = run(pack_with_fifth("progs/s.spr", sprite), std::string("Space dump=before F5 ") + key + " dump=back Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file("dumps/back.txt"), read_file("dumps/before.txt"));
  }
}

// Version 2 carries its palette: the frames are shown in it (8-bit in the file, 6-bit in
// the DAC), with no colour transparent.
TEST_F(PictureListSession, SpriteWithItsOwnPaletteIsShownInIt) {
  std::string palette;
  for (int i = 0; i < 768; ++i) palette += char((i * 37 + 11) & 0xFF);
  Pic a = pic(33, 21, 9);
  a.pixels[0] = char(255);
  const RunResult r = run(pack_with_fifth("progs/hl.spr", spr_own_palette_header(1, palette) + spr_single(a)),
                          "Space F5 dump=p0 x Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string dac;
  for (char c : palette) dac += char(uint8_t(c) >> 2);
  EXPECT_TRUE(same_bytes(png_rgb("dumps/p0.png"), rgb_in(screen_of(a, 200, -1, darkest(dac)), dac)));
}

// A damaged sprite is refused in one line and a key returns to the list as it was.
TEST_F(PictureListSession, DamagedSpritesAreRefusedInOneLine) {
  const std::string fine = spr_single(pic(8, 8, 1));
  std::string palette(768, '\x10');
  const struct {
    const char* what;
    std::string data;
    const char* said;
  } cases[] = {
      {"not IDSP", "IDPO" + spr_header(1, 1).substr(4) + fine, "does not begin with an IDSP header"},
      {"short header", spr_header(1, 1).substr(0, 20), "does not begin with an IDSP header"},
      {"version 32", spr_header(32, 1) + fine, "its frames are 32-bit colour"},
      {"version 3", spr_header(3, 1) + fine, "version 3, which ZEB does not know"},
      {"no frames", spr_header(1, 0) + fine, "the sprite has 0 frames"},
      {"negative frames", spr_header(1, -5) + fine, "the sprite has -5 frames"},
      {"more frames than there are", spr_header(1, 2) + fine, "frame 2 lies past the entry's end"},
      {"pixels past the end", spr_header(1, 1) + fine.substr(0, fine.size() - 1), "frame 1 lies past the entry's end"},
      {"size past the end", spr_header(1, 1) + le32(0) + le32(0) + le32(0) + le32(100000) + le32(100000),
       "frame 1 lies past the entry's end"},
      {"negative width", spr_header(1, 1) + le32(0) + le32(0) + le32(0) + le32(uint32_t(-8)) + le32(8),
       "frame 1 has a picture of a negative size"},
      {"empty group", spr_header(1, 2) + fine + le32(1) + le32(0), "frame 2 is a group of 0 pictures"},
      {"group past the end", spr_header(1, 1) + le32(1) + le32(1000000), "frame 1 lies past the entry's end"},
      {"palette of 255 colours", spr_own_palette_header(1, palette, 255) + fine, "palette has 255 colours"},
      {"palette cut short", spr_own_palette_header(1, palette.substr(0, 500)), "end inside the sprite's palette"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run(pack_with_fifth("progs/bad.spr", c.data), "Space dump=before F5 dump=said Space dump=after Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists("dumps/said.png"));
    EXPECT_NE(read_file("dumps/said.txt").find(c.said), std::string::npos) << read_file("dumps/said.txt");
    EXPECT_EQ(read_file("dumps/after.txt"), read_file("dumps/before.txt"));
  }
}

// The real sprite of the sample pack: its frames, read with the test's own walk.
TEST_F(PictureListSession, RealSampleSprite) {
  const std::string pak = read_file(std::string(ZEB_REALDATA_DIR) + "/paks/lq_sample_qpakman.pak");
  if (pak.size() < 347564 + 588) GTEST_SKIP() << "realdata sample pack not found";
  const std::string spr = pak.substr(347564, 588);
  ASSERT_EQ(spr.substr(0, 4), "IDSP");
  std::vector<Pic> pics;
  size_t at = 36;
  for (uint32_t f = 0; f < le32_at(spr, 24); ++f) {
    uint32_t n = 1;
    if (le32_at(spr, at) != 0) {
      n = le32_at(spr, at + 4);
      at += 4 + 4 * n;
    }
    at += 4;
    for (uint32_t i = 0; i < n; ++i) {
      const int32_t w = int32_t(le32_at(spr, at + 8)), h = int32_t(le32_at(spr, at + 12));
      pics.push_back(Pic{w, h, spr.substr(at + 16, size_t(w * h))});
      at += 16 + size_t(w * h);
    }
  }
  ASSERT_GE(pics.size(), 1u);
  // The bar found by the name's letters.
  std::string keys = "Space b u b b l e F5";
  for (size_t i = 0; i < pics.size(); ++i) keys += " dump=p" + std::to_string(i) + " +";
  keys += " x Esc Esc";
  const RunResult r = run(pak, keys);
  ASSERT_EQ(r.status, 0) << r.err;
  for (size_t i = 0; i < pics.size(); ++i)
    EXPECT_TRUE(same_bytes(png_rgb("dumps/p" + std::to_string(i) + ".png"), rgb_in(screen_of(pics[i], 200, 255), game_dac())));
}

// ---- the colour tables

// The index frame of the palette's grid: ImageMagick scales a 16 x 16 picture of the
// indices 0-255 by 12 onto a black 320 x 200 screen.
std::string magick_grid() {
  std::string indices;
  for (int i = 0; i < 256; ++i) indices += char(i);
  write_file("grid.gray", indices);
  if (shell("convert -size 16x16 -depth 8 gray:grid.gray -scale 1200% -background black -extent 320x200 -depth 8 "
            "gray:grid320.gray") != 0)
    return "";
  return read_file("grid320.gray");
}

// palette.lmp is shown as a 16 x 16 grid of its colours, each in itself (the file's
// 8-bit values at the DAC's 6 bits); colormap.lmp as its 256 x 64 picture in the game
// palette, one byte more than that ignored; tables shorter than that are refused in one
// line, and a key returns to the list.
TEST_F(PictureListSession, ColourTablesAreShownAsWhatTheyHold) {
  REQUIRE_TOOL("convert");
  const std::string grid = magick_grid();
  ASSERT_EQ(grid.size(), 64000u);
  std::string mine(64000, '\0');
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 192; ++x) mine[size_t(y * 320 + x)] = char(y / 12 * 16 + x / 12);
  EXPECT_TRUE(same_bytes(grid, mine));

  std::string palette;
  for (int i = 0; i < 768; ++i) palette += char((i * 97 + 5) & 0xFF);
  RunResult r = run(pack_with_fifth("gfx/palette.lmp", palette), "Space dump=before F5 wait=100 Space dump=shown x dump=after Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string dac;
  for (char c : palette) dac += char(uint8_t(c) >> 2);
  EXPECT_TRUE(same_bytes(png_rgb("dumps/shown.png"), rgb_in(grid, dac)));
  EXPECT_EQ(read_file("dumps/after.txt"), read_file("dumps/before.txt"));

  const std::string map = test_pixels(16384, 6) + "\x20";
  r = run(pack_with_fifth("GFX/COLORMAP.LMP", map), "Space F5 wait=100 Space dump=shown x Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string frame(64000, '\0');
  for (int y = 0; y < 64; ++y) frame.replace(size_t(y * 320), 256, map, size_t(y * 256), 256);
  EXPECT_TRUE(same_bytes(png_rgb("dumps/shown.png"), rgb_in(frame, game_dac())));

  const struct {
    const char* name;
    size_t bytes;
    const char* said;
  } short_tables[] = {
      {"gfx/palette.lmp", 767, "The palette holds 767 bytes, fewer than its 768: it is not shown."},
      {"gfx/palette.lmp", 0, "The palette holds 0 bytes, fewer than its 768"},
      {"gfx/colormap.lmp", 16383, "The colour map holds 16383 bytes, fewer than its 16384: it is not shown."},
  };
  for (const auto& c : short_tables) {
    SCOPED_TRACE(c.bytes);
    r = run(pack_with_fifth(c.name, std::string(c.bytes, '\x11')), "Space dump=before F5 dump=said Space dump=after Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists("dumps/said.png"));
    EXPECT_NE(read_file("dumps/said.txt").find(c.said), std::string::npos) << read_file("dumps/said.txt");
    EXPECT_EQ(read_file("dumps/after.txt"), read_file("dumps/before.txt"));
  }
}

}  // namespace
