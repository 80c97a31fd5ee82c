// The PCX code: the row encoder and header of the writer, the decoder that draws onto
// the mode-13h screen (centring, runs, clipping, refusals, the palette modes), and the
// logo built at build time, decoded by the decoder and by ImageMagick alike.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "platform/machine.h"
#include "support/primitives.h"
#include "support/resource_pack.h"
#include "tests/browser/pack_fixture.h"
#include "tests/viewers/picture_fixture.h"
#include "viewers/pcx.h"

namespace {

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += char(b);
  return s;
}

std::string encode(const std::string& row) {
  std::string out(2 * row.size() + 1, '\x55');
  const uint16_t n = encode_pcx_row(reinterpret_cast<const uint8_t*>(row.data()), uint16_t(row.size()),
                                    reinterpret_cast<uint8_t*>(out.data()));
  EXPECT_LE(n, 2 * row.size());
  EXPECT_EQ(out[2 * row.size()], '\x55') << "wrote past 2 x width";
  return out.substr(0, n);
}

TEST(PcxRowEncoder, Rows) {
  struct Case {
    std::string row, encoded;
  };
  const Case cases[] = {
      {bytes({5, 5, 5, 5}), bytes({0xC4, 0x05})},
      {bytes({7, 200, 200, 9}), bytes({0x07, 0xC2, 0xC8, 0x09})},
      {bytes({1, 250}), bytes({0x01, 0xC1, 0xFA})},
      {std::string(100, char(3)), bytes({0xFF, 0x03, 0xE5, 0x03})},
      {bytes({1, 2, 3}), bytes({0x01, 0x02, 0x03})},
      {bytes({191, 192, 255}), bytes({0xBF, 0xC1, 0xC0, 0xC1, 0xFF})},
      {bytes({0xC0}), bytes({0xC1, 0xC0})},
      {std::string(63, char(0)), bytes({0xFF, 0x00})},
      {std::string(64, char(0)), bytes({0xFF, 0x00, 0x00})},
      {std::string(65, char(201)), bytes({0xFF, 0xC9, 0xC2, 0xC9})},
      {bytes({4, 4}), bytes({0xC2, 0x04})},
      {std::string(), std::string()},
  };
  for (const Case& c : cases) EXPECT_EQ(encode(c.row), c.encoded) << testing::PrintToString(c.row);
}

TEST(PcxRowEncoder, WorstCaseIsTwiceTheWidth) {
  std::string row;
  for (int i = 0; i < 320; ++i) row += char(i % 2 ? 0xC0 : 0xFF);
  EXPECT_EQ(encode(row).size(), 640u);
}

TEST(PcxHeader, FieldsOfA320x200Picture) {
  const PcxHeader h = make_pcx_header(320, 200);
  std::string s(reinterpret_cast<const char*>(&h), sizeof h);
  EXPECT_EQ(bytes({10, 5, 1, 8}), s.substr(0, 4));
  const std::pair<size_t, uint16_t> words[] = {{4, 1},   {6, 1}, {8, 320}, {10, 200}, {12, 320},
                                               {14, 200}, {66, 320}, {68, 1}, {70, 0}, {72, 0}};
  for (auto [at, v] : words) EXPECT_EQ(le16_at(s, at), v) << "offset " << at;
  EXPECT_EQ(s[65], 1);
  EXPECT_EQ(s.substr(16, 49), std::string(49, '\0'));
  EXPECT_EQ(s.substr(74), std::string(54, '\0'));
  const PcxHeader odd = make_pcx_header(7, 3);
  EXPECT_EQ(odd.bytes_per_line, 7);  // no fill byte for an odd width
}

// ---- the decoder

class Decoder : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    std::filesystem::create_directories("needed");
    set_mode_13h();
  }
  void draw(const std::string& pcx, int16_t mode = 2) {
    write_file("needed/zeblogo.pcx", pcx);
    load_pcx("needed\\zeblogo.pcx", mode);
  }
  std::string frame() { return std::string(reinterpret_cast<char*>(m.graphics_memory()), 64000); }
  // The frame with `pixels` (w x h) drawn at (x0, y0), clipped to the screen.
  static std::string placed(const std::string& pixels, int w, int h, int x0, int y0) {
    std::string f(64000, '\0');
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (x0 + x >= 0 && x0 + x < 320 && y0 + y >= 0 && y0 + y < 200)
          f[size_t((y0 + y) * 320 + x0 + x)] = pixels[size_t(y * w + x)];
    return f;
  }
  std::string dac() { return std::string(m.vga().dac.begin(), m.vga().dac.end()); }

  TempDir dir;
  Machine m;
  MachineScope scope{m};
};

std::string six_bit(const std::string& pal8) {
  std::string out;
  for (char c : pal8) out += char(uint8_t(c) >> 2);
  return out;
}

std::string test_palette_8bit() {
  std::string p;
  for (int i = 0; i < 768; ++i) p += char((i * 37 + 11) & 0xFF);
  return p;
}

TEST_F(Decoder, PicturesAreCentredAndThePaletteSetAtOnce) {
  struct Case {
    int w, h, x0, y0;
  };
  for (const Case c : {Case{320, 200, 0, 0}, Case{200, 100, 60, 50}, Case{1, 1, 160, 100}, Case{7, 3, 157, 99}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    std::memset(m.graphics_memory(), 0, 64000);
    const std::string pixels = test_pixels(size_t(c.w * c.h), uint32_t(c.w));
    // Xmin and Ymin need not be 0: only the difference counts.
    draw(pcx_file(3, 5, int16_t(c.w + 2), int16_t(c.h + 4), pcx_encoded(pixels, c.w), test_palette_8bit()));
    EXPECT_TRUE(same_bytes(frame(), placed(pixels, c.w, c.h, c.x0, c.y0)));
    EXPECT_EQ(dac(), six_bit(test_palette_8bit()));
  }
}

TEST_F(Decoder, RunsMayCrossRowsAndAZeroRunDrawsNothing) {
  // 4 x 2: a run of 3 sevens, a zero run (its value byte consumed), a run of 3 nines
  // across the row end, 0x20 once, and a run of one 0xC5.
  const std::string data = bytes({0xC3, 7, 0xC0, 0x63, 0xC3, 9, 0x20, 0xC1, 0xC5});
  draw(pcx_file(0, 0, 3, 1, data, ""));
  EXPECT_TRUE(same_bytes(frame(), placed(bytes({7, 7, 7, 9, 9, 9, 0x20, 0xC5}), 4, 2, 158, 99)));
}

TEST_F(Decoder, NothingIsWrittenOutsideTheFrame) {
  // Guard bytes right behind the 64,000-byte frame.
  uint8_t* behind = m.graphics_memory() + 64000;
  std::memset(behind, 0xEE, 1536);
  // 400 x 300: clipped on every side.
  const std::string big = test_pixels(400 * 300, 3);
  std::string data;
  for (size_t i = 0; i < big.size(); i += 60) data += char(0xC0 + 60) + big.substr(i, 1);
  std::string expanded;
  for (size_t i = 0; i < big.size(); i += 60) expanded += std::string(60, big[i]);
  draw(pcx_file(0, 0, 399, 299, data, ""));
  EXPECT_TRUE(same_bytes(frame(), placed(expanded, 400, 300, -40, -50)));
  // 320 x 100 at row 50, with data for 149 rows: what runs on past its last row is
  // drawn on below the picture (a run that crosses the end of the last row too), as
  // far as the data goes; data for 300 rows ends at the screen's bottom.
  std::memset(m.graphics_memory(), 0, 64000);
  draw(pcx_file(0, 0, 319, 99, std::string(2 * 507, char(0xFF)) + bytes({0xFF, 1}) + std::string(500, char(0xFF)), ""));
  std::string want(64000, '\0');
  const size_t top = 50 * 320;
  std::fill(want.begin() + top, want.begin() + top + 507 * 63, '\xFF');
  std::fill(want.begin() + top + 507 * 63, want.begin() + top + 508 * 63, '\x01');
  std::fill(want.begin() + top + 508 * 63, want.begin() + top + 758 * 63, '\xFF');
  EXPECT_TRUE(same_bytes(frame(), want));
  std::memset(m.graphics_memory(), 0, 64000);
  draw(pcx_file(0, 0, 319, 99, std::string(2 * 1600, char(0xFF)), ""));
  std::fill(want.begin(), want.end(), '\0');
  std::fill(want.begin() + top, want.end(), '\xFF');
  EXPECT_TRUE(same_bytes(frame(), want));
  for (int i = 0; i < 1536; ++i) ASSERT_EQ(behind[i], 0xEE) << i;
}

TEST_F(Decoder, LineFillBytesAreLeftOffTheScreen) {
  // 3 pixels wide, stored 4 bytes a line.
  draw(pcx_file(0, 0, 2, 1, pcx_runs_of_one(bytes({1, 2, 3, 99, 4, 5, 6, 99})), "", 5, 8, 4));
  EXPECT_TRUE(same_bytes(frame(), placed(bytes({1, 2, 3, 4, 5, 6}), 3, 2, 159, 99)));
}

TEST_F(Decoder, FilesItCannotTakeDrawNothing) {
  const std::string pixels = pcx_runs_of_one(test_pixels(100, 4));
  struct Case {
    const char* what;
    std::string file;
  };
  std::string huge = pcx_file(0, 0, 319, 199, std::string(65536 - 897, char(0xC1)), "");
  const Case cases[] = {
      {"manufacturer", [&] { std::string f = pcx_file(0, 0, 9, 9, pixels, test_palette_8bit()); f[0] = 11; return f; }()},
      {"version", pcx_file(0, 0, 9, 9, pixels, test_palette_8bit(), 3)},
      {"bits per pixel", pcx_file(0, 0, 9, 9, pixels, test_palette_8bit(), 5, 4)},
      {"64 KB", huge},
      {"shorter than header and palette", std::string(896, '\x0A')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(m.graphics_memory(), 0x42, 64000);
    const auto before = m.vga().dac;
    draw(c.file);
    EXPECT_TRUE(same_bytes(frame(), std::string(64000, '\x42')));
    EXPECT_EQ(m.vga().dac, before);
  }
  // 65,535 bytes is still taken.
  std::memset(m.graphics_memory(), 0, 64000);
  draw(pcx_file(0, 0, 319, 199, std::string(65535 - 897, char(0xC1)), ""));
  EXPECT_EQ(frame().substr(0, 10), std::string(10, '\xC1'));
}

TEST_F(Decoder, MissingFileLeavesEverything) {
  std::memset(m.graphics_memory(), 0x42, 64000);
  load_pcx("needed\\zeblogo.pcx", 2);
  EXPECT_TRUE(same_bytes(frame(), std::string(64000, '\x42')));
}

// Notes the DAC at the start of every frame.
struct DacRecorder : FrontEnd {
  std::vector<std::array<uint8_t, 768>> seen;
  void frame(Machine& m) override { seen.push_back(m.vga().dac); }
};

TEST_F(Decoder, FadeReachesThePaletteAtItsLastStepAndOtherModesLeaveItBlack) {
  std::string pal(768, '\0');
  pal[0] = char(252);  // 63
  pal[1] = char(4);    // 1
  pal[767] = char(128);
  DacRecorder recorder;
  m.set_front_end(&recorder);
  draw(pcx_file(0, 0, 0, 0, bytes({1}), pal), 1);
  m.set_front_end(nullptr);
  EXPECT_EQ(dac(), six_bit(pal));
  // Component 0 climbs one step a frame and reaches 63 only with the 64th step;
  // component 1 is at its 1 from the first step on; component 2 stays 0.
  std::vector<int> climb;
  for (const auto& d : recorder.seen) {
    if (climb.empty() || climb.back() != d[0]) climb.push_back(d[0]);
    EXPECT_EQ(d[2], 0);
    if (d[0] > 0) {
      EXPECT_EQ(d[1], 1);
    }
  }
  std::vector<int> want;
  for (int v = 0; v <= 63; ++v) want.push_back(v);
  if (!climb.empty() && climb.back() != 63) climb.push_back(m.vga().dac[0]);
  EXPECT_EQ(climb, want);
  for (int mode : {0, 3, -1}) {
    SCOPED_TRACE(mode);
    draw(pcx_file(0, 0, 0, 0, bytes({1}), pal), int16_t(mode));
    EXPECT_EQ(dac(), std::string(768, '\0'));
  }
}

TEST_F(Decoder, FadeTakesSixtyFourRetraces) {
  std::string pal(768, char(252));
  write_file("needed/zeblogo.pcx", pcx_file(0, 0, 0, 0, bytes({1}), pal));
  const uint64_t before = frame_at(m.now());
  load_pcx("needed\\zeblogo.pcx", 1);
  // One wait before the palette, then one per step.
  EXPECT_EQ(frame_at(m.now()) - before, 65u);
  EXPECT_EQ(dac(), std::string(768, char(63)));
  const uint64_t at_once = frame_at(m.now());
  load_pcx("needed\\zeblogo.pcx", 2);
  EXPECT_EQ(frame_at(m.now()) - at_once, 1u);
}

TEST_F(Decoder, BuiltLogoDrawsWhatImageMagickDecodes) {
  REQUIRE_TOOL("convert");
  const std::string logo = std::string(ZEB_BUILD_DIR) + "/needed/zeblogo.pcx";
  const std::string file = read_file(logo);
  ASSERT_GT(file.size(), 897u) << logo;
  ASSERT_LT(file.size(), 65536u);
  EXPECT_EQ(file.substr(0, 4), bytes({10, 5, 1, 8}));
  write_file("logo.pcx", file);
  const std::string indices = magick_indices("logo.pcx");
  ASSERT_EQ(indices.size(), 64000u) << "ImageMagick's decoding of the logo";
  draw(file);
  EXPECT_TRUE(same_bytes(frame(), indices));
  // In the game palette.
  const std::string pal = read_file(std::string(ZEB_BUILD_DIR) + "/needed/zeb.pal");
  EXPECT_EQ(dac(), pal);
  // A picture, not a blank: several colours.
  std::set<char> colours(indices.begin(), indices.end());
  EXPECT_GE(colours.size(), 8u);
}

}  // namespace
