// F5 in the real zeb binary, headless with a key script: the graphics as PNG dumps,
// exact pixels through the game palette; the beep in the captured audio; a graphic
// larger than the screen, reduced; a text image's cells; an entry type with no viewer; and the real
// graphics of the sample pack.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cp437.h"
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

// The sounds of a captured 16-bit mono WAV file.
std::vector<AudioRecord::Tone> tones_of(const std::string& wav) {
  AudioRecord a;
  const std::string all = read_file(wav);
  for (size_t i = 44; i + 1 < all.size(); i += 2) a.samples.push_back(int16_t(le16_at(all, i)));
  return a.tones();
}

class ViewerSession : public testing::Test {
 protected:
  RunResult run(const std::string& pack, const std::string& keys) {
    write_file("pack.pak", pack);
    write_file("keys.txt", keys);
    return run_binary(ZEB_BINARY, {"--display=headless", "--keys=keys.txt", "--dump-dir=dumps", "--audio-out=a.wav",
                                   "pack.pak"});
  }
  // Shows the entry under the bar: F5; a key typed during the beep, which the view
  // drops; the dump once it waits; then the key that ends it, and Escape.
  static constexpr const char* VIEW = "Space F5 wait=100 Space dump=shown x dump=back Esc";
  TempDir dir;
};

// The view first empties the keyboard and then waits with the picture up: a plain key
// and a dump typed after F5 come at that wait, with no wait= needed.
TEST_F(ViewerSession, KeysAndDumpsComeWhenThePictureIsUp) {
  const std::string pixels = test_pixels(64 * 32, 64);
  const RunResult r = run(pack_with_fifth("gfx/pic.lmp", lmp_bytes(64, 32, pixels)), "Space F5 dump=shown Space dump=back Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0;
  std::string rgb;
  ASSERT_TRUE(read_stored_png("dumps/shown.png", w, h, rgb));
  std::string frame(64000, '\0');
  for (int y = 0; y < 32; ++y) frame.replace(size_t(y * 320), 64, pixels.substr(size_t(y * 64), 64));
  EXPECT_TRUE(same_bytes(rgb, rgb_of(frame)));
  // Space closed the picture: the next dump is the browser's list.
  EXPECT_NE(read_file("dumps/back.txt").find("gfx/pic.lmp"), std::string::npos);
}

TEST_F(ViewerSession, GraphicsShowTheirPixelsThroughThePalette) {
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{320, 200}, Case{64, 32}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const std::string pixels = test_pixels(size_t(c.w * c.h), uint32_t(c.w));
    const RunResult r = run(pack_with_fifth("gfx/pic.lmp", lmp_bytes(c.w, c.h, pixels)), VIEW);
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    std::string rgb;
    ASSERT_TRUE(read_stored_png("dumps/shown.png", w, h, rgb));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    std::string frame(64000, '\0');
    for (int y = 0; y < c.h; ++y) frame.replace(size_t(y * 320), size_t(c.w), pixels.substr(size_t(y * c.w), size_t(c.w)));
    EXPECT_TRUE(same_bytes(rgb, rgb_of(frame)));
    const auto tones = tones_of("a.wav");
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0].hz, 600, 10);
    EXPECT_NEAR(tones[0].length / 44100.0, 0.2, 0.002);
    // Back in the browser: the last screen is its list again.
    EXPECT_NE(read_file("dumps/back.txt").find("gfx/pic.lmp"), std::string::npos);
    std::filesystem::remove_all("dumps");
  }
}

// A graphic larger than the screen is shown reduced by a whole factor, every n-th pixel
// of every n-th row: the picture ImageMagick samples from it, once its pixel grid is
// rolled so that its sample of each n x n block is the top-left one.
TEST_F(ViewerSession, LargeGraphicIsReducedAsImageMagickSamplesIt) {
  REQUIRE_TOOL("convert");
  struct Case {
    int w, h, n;
  };
  for (const Case c : {Case{640, 400, 2}, Case{960, 600, 3}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const std::string pixels = test_pixels(size_t(c.w * c.h), uint32_t(c.n));
    const RunResult r = run(pack_with_fifth("gfx/big.lmp", lmp_bytes(c.w, c.h, pixels)), VIEW);
    ASSERT_EQ(r.status, 0) << r.err;
    write_file("big.gray", pixels);
    const std::string roll = "+" + std::to_string((c.n - 1) / 2);
    ASSERT_EQ(shell("convert -size " + std::to_string(c.w) + "x" + std::to_string(c.h) + " -depth 8 gray:big.gray -roll " +
                    roll + roll + " -sample 320x200 -depth 8 gray:small.gray"),
              0);
    const std::string sampled = read_file("small.gray");
    ASSERT_EQ(sampled.size(), 64000u);
    std::string mine(64000, '\0');
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) mine[size_t(y * 320 + x)] = pixels[size_t(y * c.n * c.w + x * c.n)];
    EXPECT_TRUE(same_bytes(sampled, mine));
    int w = 0, h = 0;
    std::string rgb;
    ASSERT_TRUE(read_stored_png("dumps/shown.png", w, h, rgb));
    EXPECT_TRUE(same_bytes(rgb, rgb_of(sampled)));
    EXPECT_EQ(tones_of("a.wav").size(), 1u);
    EXPECT_NE(read_file("dumps/back.txt").find("gfx/big.lmp"), std::string::npos);
    std::filesystem::remove_all("dumps");
  }
}

TEST_F(ViewerSession, TextImageShowsItsCells) {
  std::string image;
  for (int i = 0; i < 2000; ++i) {
    image += char(0x20 + i % 95);
    image += char(0x10 + i % 0x70);
  }
  const RunResult r = run(pack_with_fifth("end1.bin", image), VIEW);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string text, attributes;
  char hex[3];
  for (int i = 0; i < 2000; ++i) {
    append_utf8(text, CP437_GLYPHS[uint8_t(image[size_t(2 * i)])]);
    std::snprintf(hex, sizeof hex, "%02X", uint8_t(image[size_t(2 * i + 1)]));
    attributes += hex;
    if (i % 80 == 79) {
      text += '\n';
      attributes += '\n';
    }
  }
  EXPECT_EQ(read_file("dumps/shown.txt"), text);
  EXPECT_EQ(read_file("dumps/shown.attr"), attributes);
  EXPECT_EQ(tones_of("a.wav").size(), 1u);
}

// An entry F5 cannot show says why in one line and waits for a key; the list is then
// as it was.
TEST_F(ViewerSession, EntryWithoutAViewerSaysWhy) {
  const struct {
    const char* name;
    const char* said;
  } cases[] = {
      {"demo1.dem", "This is a demo: ZEB plays no demos."},
      {"progs.dat", "This is compiled Quake C code: ZEB shows no programs."},
      {"default.cfg", "This is a configuration script: ZEB shows no text files."},
      {"quake.rc", "This is a configuration script: ZEB shows no text files."},
      {"readme.txt", "ZEB knows no viewer for this type of entry, so nothing is shown."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run(pack_with_fifth(c.name, std::string(3000, '\x1D')), "Space dump=before F5 dump=said Space dump=after Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file("dumps/said.txt").find(c.said), std::string::npos) << read_file("dumps/said.txt");
    EXPECT_EQ(read_file("dumps/after.txt"), read_file("dumps/before.txt"));
    EXPECT_TRUE(tones_of("a.wav").empty());
  }
}

TEST_F(ViewerSession, RealSamplePackGraphics) {
  const std::string sample = std::string(ZEB_REALDATA_DIR) + "/paks/lq_sample_qpakman.pak";
  const std::string gfx = std::string(ZEB_REALDATA_DIR) + "/librequake/lq1/gfx/";
  const std::string conback = read_file(gfx + "conback.lmp"), colormap = read_file(gfx + "colormap.lmp");
  const std::string palette = read_file(gfx + "palette.lmp");
  const std::string pak = read_file(sample);
  if (pak.empty() || conback.size() != 64008 || colormap.size() != 16384 || palette.size() != 768)
    GTEST_SKIP() << "realdata sample pack not found";
  // The bar starts on gfx/palette.lmp (entry 5); conback.lmp is the next, colormap.lmp
  // three after it.
  RunResult r = run(pak, "Space F5 wait=100 Space dump=palette x Right F5 wait=100 Space dump=shown x Right Right Right "
                         "F5 wait=100 Space dump=colormap x dump=back Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0;
  std::string rgb;
  ASSERT_TRUE(read_stored_png("dumps/shown.png", w, h, rgb));
  EXPECT_TRUE(same_bytes(rgb, rgb_of(conback.substr(8))));
  std::string map(64000, '\0');
  for (int y = 0; y < 64; ++y) map.replace(size_t(y * 320), 256, colormap, size_t(y * 256), 256);
  ASSERT_TRUE(read_stored_png("dumps/colormap.png", w, h, rgb));
  EXPECT_TRUE(same_bytes(rgb, rgb_of(map)));
  // The game's palette is the one ZEB's is made of: its grid shows in ZEB's colours.
  std::string grid(64000, '\0');
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 192; ++x) grid[size_t(y * 320 + x)] = char(y / 12 * 16 + x / 12);
  ASSERT_TRUE(read_stored_png("dumps/palette.png", w, h, rgb));
  EXPECT_TRUE(same_bytes(rgb, rgb_of(grid)));
  EXPECT_NE(read_file("dumps/back.txt").find("gfx/colormap.lmp"), std::string::npos);
  EXPECT_EQ(tones_of("a.wav").size(), 3u);  // a beep for each
  EXPECT_EQ(read_file("pack.pak"), pak);  // viewing changes nothing
}

// quakespasm's console background, 640 x 512, is shown reduced by 3 (214 x 171).
TEST_F(ViewerSession, RealLargeConsoleBackground) {
  const std::string pak = read_file(std::string(ZEB_REALDATA_DIR) + "/paks/quakespasm.pak");
  if (pak.size() < 327700) GTEST_SKIP() << "realdata quakespasm.pak not found";
  const std::string conback = pak.substr(12, 327688);
  ASSERT_EQ(le32_at(conback, 0), 640u);
  ASSERT_EQ(le32_at(conback, 4), 512u);
  const RunResult r = run(pak, "Space Left Left Left Left F5 wait=100 Space dump=shown x dump=back Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string frame(64000, '\0');
  for (int y = 0; y < 171; ++y)
    for (int x = 0; x < 214; ++x) frame[size_t(y * 320 + x)] = conback[size_t(8 + y * 3 * 640 + x * 3)];
  int w = 0, h = 0;
  std::string rgb;
  ASSERT_TRUE(read_stored_png("dumps/shown.png", w, h, rgb));
  EXPECT_TRUE(same_bytes(rgb, rgb_of(frame)));
  EXPECT_EQ(read_file("pack.pak"), pak);
}

}  // namespace
