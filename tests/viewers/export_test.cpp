// The LMP-to-PCX export on a fresh machine: the file it writes, read back by ImageMagick
// and netpbm to the LMP's pixels and the palette times 4; and the graphics and missing
// palette it refuses with a message in the dialog instead of writing a file.
#include <gtest/gtest.h>

#include "pack/pack_state.h"
#include "editing/export_lmp_as_pcx.h"
#include "platform/machine.h"
#include "platform/frontends/screen_dump.h"
#include "tests/browser/pack_fixture.h"
#include "tests/viewers/picture_fixture.h"

namespace {

// 6-bit values with 0 and 63 among them.
std::string palette_6bit() {
  std::string p;
  for (int i = 0; i < 768; ++i) p += char((i * 5 + i / 3) % 64);
  p[0] = 0;
  p[3] = 63;
  return p;
}

std::vector<Key> typed(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Key{0x1E, uint8_t(c)});
  keys.push_back(Key{0x1C, '\r'});
  return keys;
}

class Export : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    std::filesystem::create_directories("needed");
    write_file("needed/zeb.pal", palette_6bit());
    m.set_front_end(&feeder);
  }
  void TearDown() override {
    if (pack_state.handle > 0) dos_close(pack_state.handle);
    m.set_front_end(nullptr);
  }
  // Exports entry 0 of a pack holding `lmp`, typing `keys`; false when it waited for
  // more keys than were typed.
  bool run_export(const std::string& lmp, const std::vector<Key>& keys) {
    write_file("pack.pak", pack_bytes({{"gfx/pic.lmp", lmp}}));
    EXPECT_EQ(load_pack("pack.pak").status, -1);
    feeder.keys = keys;
    return exit_status_of([] { export_lmp_as_pcx(0); }) == -1;
  }
  std::string screen() { return text_screen_utf8(m); }

  TempDir dir;
  Machine m;
  MachineScope scope{m};
  SnapshotFeeder feeder;
};

TEST_F(Export, WritesWhatThePeerToolsReadBackToThePixelsAndPalette) {
  REQUIRE_TOOL("convert");
  REQUIRE_TOOL("pcxtoppm");
  struct Size {
    int w, h;
  };
  for (const Size s : {Size{64, 32}, Size{7, 3}, Size{1, 1}, Size{320, 200}, Size{255, 17}}) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    reset_program_state();
    feeder = SnapshotFeeder{};
    const std::string pixels = test_pixels(size_t(s.w * s.h), uint32_t(s.w + s.h));
    ASSERT_TRUE(run_export(lmp_bytes(s.w, s.h, pixels) + "extra", typed("out.pcx")));
    dos_close(pack_state.handle);
    const std::string pcx = read_file("out.pcx");
    ASSERT_GT(pcx.size(), 897u);
    EXPECT_EQ(le16_at(pcx, 4), 1);
    EXPECT_EQ(le16_at(pcx, 8), s.w);
    EXPECT_EQ(le16_at(pcx, 10), s.h);
    EXPECT_EQ(le16_at(pcx, 12), s.w);
    EXPECT_EQ(le16_at(pcx, 66), s.w);
    EXPECT_EQ(uint8_t(pcx[pcx.size() - 769]), 0x0C);
    std::string pal8;
    for (char c : palette_6bit()) pal8 += char(uint8_t(c) * 4);
    EXPECT_EQ(pcx.substr(pcx.size() - 768), pal8);
    // ImageMagick: the indices, and the colours through the palette.
    EXPECT_TRUE(same_bytes(magick_indices("out.pcx"), pixels));
    ASSERT_EQ(shell("convert out.pcx -depth 8 rgb:out.rgb"), 0);
    std::string want_rgb;
    for (char p : pixels) want_rgb += pal8.substr(size_t(uint8_t(p)) * 3, 3);
    EXPECT_TRUE(same_bytes(read_file("out.rgb"), want_rgb));
    // netpbm: the colours as well.
    ASSERT_EQ(shell("pcxtoppm out.pcx 2>/dev/null > out.ppm"), 0);
    const std::string ppm = read_file("out.ppm");
    ASSERT_GE(ppm.size(), want_rgb.size());
    EXPECT_TRUE(same_bytes(ppm.substr(ppm.size() - want_rgb.size()), want_rgb));
  }
}

TEST_F(Export, EmptyPictureIsHeaderMarkerAndPalette) {
  ASSERT_TRUE(run_export(lmp_bytes(5, 0, ""), typed("empty.pcx")));
  const std::string pcx = read_file("empty.pcx");
  ASSERT_EQ(pcx.size(), 128u + 1 + 768);
  EXPECT_EQ(le16_at(pcx, 10), 0);
  EXPECT_EQ(uint8_t(pcx[128]), 0x0C);
}

TEST_F(Export, TheWidestPictureFitsItsBuffers) {
  const std::string row = test_pixels(16383, 4);
  ASSERT_TRUE(run_export(lmp_bytes(16383, 2, row + row), typed("wide.pcx")));
  const std::string pcx = read_file("wide.pcx");
  EXPECT_EQ(le16_at(pcx, 8), 16383);
  EXPECT_EQ(le16_at(pcx, 66), 16383);
  // ImageMagick's default limits stop short of this width; netpbm reads it.
  if (have_tool("pcxtoppm")) {
    write_file("ramp.pcx", pcx.substr(0, pcx.size() - 768) + ramp_palette_8bit());
    ASSERT_EQ(shell("pcxtoppm ramp.pcx 2>/dev/null | ppmtopgm | tail -c 32766 > wide.idx"), 0);
    EXPECT_TRUE(same_bytes(read_file("wide.idx"), row + row));
  }
}

TEST_F(Export, SizesOutsideTheHeaderFieldsAreRefusedWithoutAFile) {
  struct Case {
    int32_t w, h;
    const char* shown;
  };
  const Case cases[] = {{0, 10, "0 x 10"},          {-1, 10, "-1 x 10"},        {16384, 1, "16384 x 1"},
                        {10, 32768, "10 x 32768"},  {10, -1, "10 x -1"},        {100925952, 218827272, "100925952 x 218827272"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    reset_program_state();
    feeder = SnapshotFeeder{};
    // One key only: the refusal's; a name prompt would wait for more.
    ASSERT_TRUE(run_export(lmp_bytes(c.w, c.h, std::string(100, '\1')), {Key{0x39, ' '}}));
    dos_close(pack_state.handle);
    EXPECT_EQ(feeder.next, 1u);
    const std::string text = screen();
    EXPECT_NE(text.find(std::string("This graphic's header gives ") + c.shown + " pixels"), std::string::npos) << text;
    EXPECT_NE(text.find("so no file was written."), std::string::npos);
    EXPECT_NE(text.find("Press a key"), std::string::npos);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_NE(e.path().extension(), ".pcx") << e.path();
  }
}

// The header and the rows must lie inside the entry: what follows it is the next
// entry or the pack's directory. And the file typed may not be the open pack, which its
// creation would cut to nothing. Each is refused in the dialog, no file written.
TEST_F(Export, ShortDataAndTheOpenPackAreRefused) {
  struct Case {
    const char* what;
    std::string lmp;
    std::vector<Key> keys;
    const char* said;
  };
  std::vector<Key> onto_pack = typed(".\\PACK.PAK");
  onto_pack.push_back(Key{0x39, ' '});
  const Case cases[] = {
      {"4 bytes", std::string("\x10\0\0\0", 4), {Key{0x39, ' '}}, "This graphic is 4 bytes long, too short for the 8 bytes of its header"},
      {"no rows", std::string("\x10\0\0\0\x10\0", 6), {Key{0x39, ' '}}, "This graphic is 6 bytes long"},
      {"rows cut short", lmp_bytes(8, 8, std::string(63, '\3')), {Key{0x39, ' '}},
       "This graphic's header gives 8 x 8 pixels, but the entry holds only 63"},
      {"the open pack", lmp_bytes(2, 2, "abcd"), onto_pack, "The file .\\PACK.PAK is the open pack itself, so no PCX was written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_program_state();
    feeder = SnapshotFeeder{};
    set_pack_path("pack.pak");
    ASSERT_TRUE(run_export(c.lmp, c.keys));
    dos_close(pack_state.handle);
    EXPECT_EQ(feeder.next, c.keys.size());
    EXPECT_NE(screen().find(c.said), std::string::npos) << screen();
    EXPECT_EQ(read_file("pack.pak"), pack_bytes({{"gfx/pic.lmp", c.lmp}}));
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_NE(e.path().extension(), ".pcx") << e.path();
  }
}

TEST_F(Export, MissingPaletteIsSaidAndNoFileWritten) {
  std::filesystem::remove("needed/zeb.pal");
  ASSERT_TRUE(run_export(lmp_bytes(4, 4, std::string(16, '\2')), {Key{0x39, ' '}}));
  EXPECT_NE(screen().find("The palette needed\\zeb.pal cannot be found, so no PCX was written."), std::string::npos)
      << screen();
  EXPECT_EQ(feeder.next, 1u);
}

TEST_F(Export, AFileThatCannotBeCreatedIsSaid) {
  std::vector<Key> keys = typed("no\\such\\dir\\x.pcx");
  keys.push_back(Key{0x39, ' '});
  ASSERT_TRUE(run_export(lmp_bytes(4, 4, std::string(16, '\2')), keys));
  EXPECT_NE(screen().find("could not be created"), std::string::npos) << screen();
  EXPECT_EQ(feeder.next, keys.size());
}

TEST_F(Export, RealGraphicsExportOrAreRefused) {
  REQUIRE_TOOL("convert");
  const std::string gfx = std::string(ZEB_REALDATA_DIR) + "/librequake/lq1/gfx/";
  const std::string conback = read_file(gfx + "conback.lmp"), colormap = read_file(gfx + "colormap.lmp");
  if (conback.size() != 64008 || colormap.size() != 16384) GTEST_SKIP() << "realdata gfx/ not found in " << gfx;
  ASSERT_TRUE(run_export(conback, typed("conback.pcx")));
  dos_close(pack_state.handle);
  EXPECT_TRUE(same_bytes(magick_indices("conback.pcx"), conback.substr(8)));
  reset_program_state();
  feeder = SnapshotFeeder{};
  ASSERT_TRUE(run_export(colormap, {Key{0x39, ' '}}));
  EXPECT_NE(screen().find("no file was written"), std::string::npos);
}

}  // namespace
