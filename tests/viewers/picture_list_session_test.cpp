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

// ---- WAD2 files, made here

// A lump: its type, name and data; the file puts the data after the header, then the
// directory.
struct Lump {
  uint8_t type;
  std::string name, data;
  uint8_t compression = 0;
};
std::string wad_file(const std::vector<Lump>& lumps, int32_t count_shift = 0) {
  std::string data, dir;
  for (const Lump& l : lumps) {
    std::string name = l.name;
    name.resize(16, '\0');
    dir += le32(uint32_t(12 + data.size())) + le32(uint32_t(l.data.size())) + le32(uint32_t(l.data.size())) +
           char(l.type) + char(l.compression) + std::string(2, '\0') + name;
    data += l.data;
  }
  return "WAD2" + le32(uint32_t(int32_t(lumps.size()) + count_shift)) + le32(uint32_t(12 + data.size())) + data + dir;
}
// A texture record whose first level starts `gap` bytes after it; the smaller levels
// follow as filler.
std::string miptex(const std::string& name, const Pic& p, uint32_t gap = 8) {
  std::string n = name;
  n.resize(16, '\0');
  const uint32_t first = 40 + gap, size = uint32_t(p.w * p.h);
  return n + le32(uint32_t(p.w)) + le32(uint32_t(p.h)) + le32(first) + le32(first + size) + le32(first + size + size / 4) +
         le32(first + size + size / 4 + size / 16) + std::string(gap, '\x77') + p.pixels +
         std::string(size / 4 + size / 16 + size / 64, '\x66');
}

// The name line: glyphs of ZEB's font, 8 x 16 pixels each, high bit leftmost, in the
// palette's brightest colour (the first of equals), at row `y` from the left.
void draw_text(std::string& frame, const std::string& text, int y, char ink) {
  const std::string font = read_file(std::string(ZEB_BUILD_DIR) + "/needed/zeb.fnt");
  ASSERT_EQ(font.size(), 4096u);
  for (size_t i = 0; i < text.size(); ++i)
    for (int row = 0; row < 16; ++row)
      for (int bit = 0; bit < 8; ++bit) {
        const int x = int(i) * 8 + bit;
        if (x < 320 && y + row < 200 && (uint8_t(font[uint8_t(text[i]) * 16u + unsigned(row)]) & (0x80 >> bit)))
          frame[size_t((y + row) * 320 + x)] = ink;
      }
}
char brightest(const std::string& dac) {
  int best = 0;
  for (int i = 1; i < 256; ++i)
    if (uint8_t(dac[size_t(3 * i)]) + uint8_t(dac[size_t(3 * i + 1)]) + uint8_t(dac[size_t(3 * i + 2)]) >
        uint8_t(dac[size_t(3 * best)]) + uint8_t(dac[size_t(3 * best + 1)]) + uint8_t(dac[size_t(3 * best + 2)]))
      best = i;
  return char(best);
}
// A picture with its name below it, as the named views show it: the picture reduced to
// fit the 184 rows above a 16-row line.
std::string named_screen(const Pic& p, const std::string& name, const std::string& dac) {
  std::string s = screen_of(p, 184, -1, darkest(dac));
  const int32_t n = factor_to_fit(p.w, p.h, 320, 184);
  draw_text(s, name, (p.h + n - 1) / n, brightest(dac));
  return s;
}

// Two status-bar pictures and a texture (its first level, at the offset its record
// gives), the font stored bare under its name, a palette lump that is no picture: each
// picture shown in turn with its name below, + and - stepping and stopping at the ends.
TEST_F(PictureListSession, WadPicturesAndTexturesStepInOrderWithTheirNames) {
  const Pic a = pic(24, 24, 11), b = pic(320, 190, 12), t = pic(64, 32, 13), font = pic(128, 128, 14);
  const std::string wad = wad_file({{0x42, "SB_ARMOR1", lmp_bytes(a.w, a.h, a.pixels)},
                                    {0x40, "PALETTE", std::string(768, '\x01')},
                                    {0x42, "SBAR_BIG_NAME_16", lmp_bytes(b.w, b.h, b.pixels)},
                                    {0x44, "conchars", font.pixels},
                                    {0x44, "WBRICK1_5", miptex("wbrick1_5", t)}});
  const std::string pack = pack_with_fifth("gfx.wad", wad);
  const RunResult r = run(pack, "Space F5 dump=p0 + dump=p1 KP+ dump=p2 + dump=p3 + dump=p4 - dump=p5 KP- dump=p6 "
                                "- dump=p7 - dump=p8 x dump=back Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dac = game_dac();
  const struct {
    const Pic* pic;
    const char* name;
  } shown[] = {{&a, "SB_ARMOR1"}, {&b, "SBAR_BIG_NAME_16"}, {&font, "conchars"}, {&t, "WBRICK1_5"}};
  const int order[] = {0, 1, 2, 3, 3, 2, 1, 0, 0};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const auto& want = shown[order[i]];
    EXPECT_TRUE(same_bytes(png_rgb("dumps/p" + std::to_string(i) + ".png"), rgb_in(named_screen(*want.pic, want.name, dac), dac)));
  }
  EXPECT_NE(read_file("dumps/back.txt").find("gfx.wad"), std::string::npos);
  EXPECT_EQ(read_file("pack.pak"), pack);
}

// A damaged WAD file is refused in one line, and a key returns to the list as it was.
TEST_F(PictureListSession, DamagedWadFilesAreRefusedInOneLine) {
  const Pic a = pic(8, 8, 1);
  const Lump fine{0x42, "A", lmp_bytes(8, 8, a.pixels)};
  const size_t record = 12 + fine.data.size();  // the one lump's directory record
  std::string past_end = wad_file({fine});
  past_end.replace(record + 4, 4, le32(100000));  // its disk size
  std::string negative_offset = wad_file({fine});
  negative_offset.replace(record, 4, le32(uint32_t(-4)));  // its position
  std::string level_past = miptex("t", a);
  level_past.replace(24, 4, le32(100000));  // the first level's offset
  const struct {
    const char* what;
    std::string data;
    const char* said;
  } cases[] = {
      {"not WAD2", "WAD3" + wad_file({fine}).substr(4), "Not a WAD2 file"},
      {"short header", std::string("WAD2\1\0"), "Not a WAD2 file"},
      {"more lumps than the directory", wad_file({fine}, 1), "the directory of 2 lumps lies past the entry's end"},
      {"negative lump count", wad_file({fine}, -2), "the directory of -1 lumps lies past the entry's end"},
      {"lump past the end", past_end, "lump 1 lies past the entry's end"},
      {"lump before the start", negative_offset, "lump 1 lies past the entry's end"},
      {"picture larger than its data", wad_file({{0x42, "A", lmp_bytes(8, 9, a.pixels)}}),
       "lump 1 holds a picture of a negative size or larger than its data"},
      {"negative width", wad_file({{0x42, "A", lmp_bytes(-8, 8, a.pixels)}}), "lump 1 holds a picture of a negative size or larger than its data."},
      {"short picture", wad_file({fine, {0x42, "B", "1234"}}), "lump 2 is too short for a picture's header"},
      {"short texture", wad_file({{0x44, "T", std::string(39, '\0')}}), "lump 1 is too short for a texture's header"},
      {"texture past its data", wad_file({{0x44, "T", miptex("t", a).substr(0, 100)}}),
       "lump 1 holds a picture of a negative size or larger than its data"},
      {"texture level past its data", wad_file({{0x44, "T", level_past}}), "lump 1 holds a picture of a negative size or larger than its data"},
      {"no pictures", wad_file({{0x40, "PALETTE", std::string(768, '\0')}, {0x42, "Z", fine.data, 1}}),
       "The WAD file holds no pictures."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run(pack_with_fifth("gfx.wad", c.data), "Space dump=before F5 dump=said Space dump=after Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists("dumps/said.png"));
    EXPECT_NE(read_file("dumps/said.txt").find(c.said), std::string::npos) << read_file("dumps/said.txt");
    EXPECT_EQ(read_file("dumps/after.txt"), read_file("dumps/before.txt"));
  }
}

// The sample pack's gfx.wad (LibreQuake's): its first pictures and its last, each as the
// test's own walk of its directory finds it.
TEST_F(PictureListSession, RealGfxWad) {
  const std::string pak = read_file(std::string(ZEB_REALDATA_DIR) + "/paks/lq_sample_qpakman.pak");
  if (pak.size() < 1017292 + 133132) GTEST_SKIP() << "realdata sample pack not found";
  const std::string wad = pak.substr(1017292, 133132);
  struct Found {
    Pic pic;
    std::string name;
  };
  std::vector<Found> found;
  const uint32_t count = le32_at(wad, 4), dir = le32_at(wad, 8);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = dir + 32 * i, pos = le32_at(wad, at);
    const uint8_t type = uint8_t(wad[at + 12]);
    std::string name = wad.substr(at + 16, 16);
    name = name.substr(0, name.find('\0'));
    if (type == 0x42) {
      const int32_t w = int32_t(le32_at(wad, pos)), h = int32_t(le32_at(wad, pos + 4));
      found.push_back({Pic{w, h, wad.substr(pos + 8, size_t(w * h))}, name});
    } else if (type == 0x44 && name == "CONCHARS") {
      found.push_back({Pic{128, 128, wad.substr(pos, 16384)}, name});
    }
  }
  ASSERT_EQ(found.size(), 149u);
  std::string keys = "Space g f x . w a d F5 dump=p0 + dump=p1";
  for (size_t i = 2; i < found.size(); ++i) keys += " +";
  keys += " dump=last x Esc Esc";
  const RunResult r = run(pak, keys);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dac = game_dac();
  EXPECT_TRUE(same_bytes(png_rgb("dumps/p0.png"), rgb_in(named_screen(found[0].pic, found[0].name, dac), dac)));
  EXPECT_TRUE(same_bytes(png_rgb("dumps/p1.png"), rgb_in(named_screen(found[1].pic, found[1].name, dac), dac)));
  EXPECT_TRUE(same_bytes(png_rgb("dumps/last.png"), rgb_in(named_screen(found.back().pic, found.back().name, dac), dac)));
}

// ---- maps, made here

// A map of `version` whose texture lump holds `textures` (records, or "" for a texture
// the compiler did not find: offset -1), after a filler lump; the other lumps empty.
std::string bsp_file(int32_t version, const std::vector<std::string>& textures) {
  std::string lump = le32(uint32_t(textures.size())), records;
  const size_t first = 4 + 4 * textures.size();
  for (const std::string& t : textures) {
    lump += le32(t.empty() ? uint32_t(-1) : uint32_t(first + records.size()));
    records += t;
  }
  lump += records;
  const std::string filler(100, '\x5A');
  std::string header = le32(uint32_t(version));
  for (int i = 0; i < 15; ++i) {
    if (i == 1) header += le32(124) + le32(100);
    else if (i == 2) header += le32(224) + le32(uint32_t(lump.size()));
    else header += le32(224 + uint32_t(lump.size())) + le32(0);
  }
  return header + filler + lump;
}
// Version 30's texture: the record and levels, then 256 colours of its own.
std::string miptex_with_palette(const std::string& name, const Pic& p, const std::string& palette) {
  return miptex(name, p, 0) + le16(256) + palette + std::string(2, '\0');
}

// A map of two textures (and one the compiler did not find, which is not counted): each
// shown at its first level with its name below, + and - stepping and stopping at the ends.
TEST_F(PictureListSession, MapTexturesStepInOrderWithTheirNames) {
  const Pic a = pic(64, 64, 21), b = pic(256, 128, 22);
  const std::string map = bsp_file(29, {miptex("+0slip", a), "", miptex("sky4", b, 12)});
  const std::string pack = pack_with_fifth("maps/test.bsp", map);
  const RunResult r = run(pack, "Space F5 dump=p0 + dump=p1 KP+ dump=p2 - dump=p3 KP- dump=p4 x dump=back Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dac = game_dac();
  const std::string first = rgb_in(named_screen(a, "+0slip", dac), dac), second = rgb_in(named_screen(b, "sky4", dac), dac);
  EXPECT_TRUE(same_bytes(png_rgb("dumps/p0.png"), first));
  EXPECT_TRUE(same_bytes(png_rgb("dumps/p1.png"), second));
  EXPECT_TRUE(same_bytes(png_rgb("dumps/p2.png"), second));
  EXPECT_TRUE(same_bytes(png_rgb("dumps/p3.png"), first));
  EXPECT_TRUE(same_bytes(png_rgb("dumps/p4.png"), first));
  EXPECT_NE(read_file("dumps/back.txt").find("maps/test.bsp"), std::string::npos);
  EXPECT_EQ(read_file("pack.pak"), pack);
}

// Version 30: each texture in the palette it carries (8-bit, at the DAC's 6 bits), on
// the palette's darkest colour and named in its brightest; a texture kept in a WAD file
// (first offset 0) is not counted.
TEST_F(PictureListSession, MapTexturesOfVersion30AreShownInTheirOwnPalettes) {
  std::string one, two;
  for (int i = 0; i < 768; ++i) {
    one += char((i * 13 + 7) & 0xFF);
    two += char((i * 71 + 200) & 0xFF);
  }
  const Pic a = pic(32, 16, 31), b = pic(16, 16, 32);
  std::string external = miptex("outside", pic(16, 16, 1), 0).substr(0, 40);
  external.replace(24, 16, std::string(16, '\0'));
  const std::string map = bsp_file(30, {miptex_with_palette("one", a, one), external, miptex_with_palette("two", b, two)});
  const RunResult r = run(pack_with_fifth("maps/hl.bsp", map), "Space F5 dump=p0 + dump=p1 + dump=p2 x Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  auto dac_of = [](const std::string& p) {
    std::string d;
    for (char c : p) d += char(uint8_t(c) >> 2);
    return d;
  };
  EXPECT_TRUE(same_bytes(png_rgb("dumps/p0.png"), rgb_in(named_screen(a, "one", dac_of(one)), dac_of(one))));
  EXPECT_TRUE(same_bytes(png_rgb("dumps/p1.png"), rgb_in(named_screen(b, "two", dac_of(two)), dac_of(two))));
  EXPECT_TRUE(same_bytes(png_rgb("dumps/p2.png"), png_rgb("dumps/p1.png")));
}

// A damaged map is refused in one line, a map without textures says so; a key returns to
// the list as it was.
TEST_F(PictureListSession, DamagedMapsAndMapsWithoutTexturesSaySoInOneLine) {
  const Pic a = pic(16, 16, 1);
  const std::string fine = bsp_file(29, {miptex("a", a)});
  std::string lump_past = fine, count_past = fine, record_past = fine, level_past = fine, negative_lump = fine;
  lump_past.replace(4 + 2 * 8 + 4, 4, le32(100000));    // the texture lump's length
  negative_lump.replace(4 + 2 * 8, 4, le32(uint32_t(-8)));  // its offset
  count_past.replace(224, 4, le32(1000));                 // the texture count
  record_past.replace(228, 4, le32(5000));                // the first texture's offset
  level_past.replace(232 + 24, 4, le32(5000));            // its first level's offset
  std::string wide = fine;
  wide.replace(232 + 16, 4, le32(0xFFFFFFF0u));           // its width
  std::string palette(768, '\x20');
  std::string few_colours = miptex_with_palette("p", a, palette);
  few_colours.replace(40 + 256 + 64 + 16 + 4, 2, le16(16));
  const struct {
    const char* what;
    std::string data;
    const char* said;
  } cases[] = {
      {"no texture lump", bsp_file(29, {}).replace(4 + 2 * 8 + 4, 4, le32(0)), "The map holds no textures."},
      {"a count of none", bsp_file(29, {}), "The map holds no textures."},
      {"only missing ones", bsp_file(29, {"", ""}), "The map holds no textures."},
      {"version 31", bsp_file(31, {miptex("a", a)}), "A map of version 31: ZEB shows the textures of versions 29 and 30."},
      {"BSP2", "BSP2" + fine.substr(4), "ZEB shows the textures of versions 29 and 30"},
      {"short header", fine.substr(0, 100), "end inside the map's header"},
      {"lump past the end", lump_past, "the texture lump lies past the entry's end"},
      {"lump before the start", negative_lump, "the texture lump lies past the entry's end"},
      {"count past the lump", count_past, "the texture lump's count of 1000 textures does not fit it"},
      {"negative count", fine.substr(0, 224) + le32(uint32_t(-3)) + fine.substr(228), "count of -3 textures does not fit it"},
      {"texture past the lump", record_past, "texture 1 lies past the texture lump's end"},
      {"level past the lump", level_past, "texture 1 holds a picture larger than the texture lump"},
      {"width past the lump", wide, "texture 1 holds a picture larger than the texture lump"},
      {"palette past the lump", bsp_file(30, {miptex("p", a, 0)}), "texture 1's palette lies past the texture lump's end"},
      {"palette of 16 colours", bsp_file(30, {few_colours}), "texture 1's palette has 16 colours, not 256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run(pack_with_fifth("maps/bad.bsp", c.data), "Space dump=before F5 dump=said Space dump=after Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists("dumps/said.png"));
    EXPECT_NE(read_file("dumps/said.txt").find(c.said), std::string::npos) << read_file("dumps/said.txt");
    EXPECT_EQ(read_file("dumps/after.txt"), read_file("dumps/before.txt"));
  }
}

// The sample pack's map: its first texture and its last, each as the test's own walk of
// its texture lump finds it.
TEST_F(PictureListSession, RealSampleMap) {
  const std::string pak = read_file(std::string(ZEB_REALDATA_DIR) + "/paks/lq_sample_qpakman.pak");
  if (pak.size() < 348152 + 341112) GTEST_SKIP() << "realdata sample pack not found";
  const std::string map = pak.substr(348152, 341112);
  ASSERT_EQ(le32_at(map, 0), 29u);
  const size_t lump = le32_at(map, 4 + 16);
  struct Found {
    Pic pic;
    std::string name;
  };
  std::vector<Found> found;
  for (uint32_t i = 0; i < le32_at(map, lump); ++i) {
    const uint32_t offset = le32_at(map, lump + 4 + 4 * i);
    if (offset == 0xFFFFFFFFu) continue;
    const size_t at = lump + offset;
    std::string name = map.substr(at, 16);
    name = name.substr(0, name.find('\0'));
    const int32_t w = int32_t(le32_at(map, at + 16)), h = int32_t(le32_at(map, at + 20));
    found.push_back({Pic{w, h, map.substr(at + le32_at(map, at + 24), size_t(w * h))}, name});
  }
  ASSERT_GE(found.size(), 2u);
  std::string keys = "Space s t a r t . b F5 dump=p0";
  for (size_t i = 1; i < found.size(); ++i) keys += " +";
  keys += " dump=last x Esc Esc";
  const RunResult r = run(pak, keys);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dac = game_dac();
  EXPECT_TRUE(same_bytes(png_rgb("dumps/p0.png"), rgb_in(named_screen(found[0].pic, found[0].name, dac), dac)));
  EXPECT_TRUE(same_bytes(png_rgb("dumps/last.png"), rgb_in(named_screen(found.back().pic, found.back().name, dac), dac)));
}

}  // namespace
