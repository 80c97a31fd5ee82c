// MORLISK, the real binary: its texts and exit statuses, the progress bar's cells, the
// refusals, the mended edge cases, file errors, and the pictures that ImageMagick and
// netpbm write, converted to exactly the indices those tools decode.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tests/platform/run_binary.h"
#include "tests/viewers/picture_fixture.h"

#define MORLISK_BINARY ZEB_BUILD_DIR "/morlisk"

namespace {

const std::string BANNER = "MORLISK 2.0 ── 8-bit PCX picture to LMP graphic converter\r\n";
const std::string USAGE =
    "Syntax is as follows:\r\n\r\n  MORLISK [Input] [Ouput]\r\n\r\n"
    "Where Input is the PCX File, and Output is a something .LMP\r\n\r\nPlease reload and try again!\r\n\r\n";
const std::string FULL = "█", EMPTY = "░";

size_t count_of(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

class Morlisk : public testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args) { return run_binary(MORLISK_BINARY, args); }
  // A PCX whose data part is `data` as stored; a header that reads 4 x 3 pixels.
  static std::string pcx_with_data(const std::string& data, int16_t xmax = 3, int16_t ymax = 2) {
    return pcx_file(0, 0, xmax, ymax, data, ramp_palette_8bit());
  }
  // The text the converter prints for a file it takes, around its cells.
  static std::string converted_text(size_t cells) {
    std::string bar = " 0%  ";
    for (int i = 0; i < 70; ++i) bar += EMPTY;
    bar += " 100%";
    std::string cell_text;
    for (size_t i = 0; i < cells; ++i) cell_text += FULL;
    return BANNER + "Checking Params...\r\nInitiating Conversion...Done!\r\nInterpreting File Header..." +
           "Writing Raw Data File Please Wait...\r\n\r\n" + bar + cell_text + "\r\nConversion Complete\r\n\r\n";
  }
  TempDir dir;
};

TEST_F(Morlisk, WithoutTwoParametersPrintsTheUsage) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"in.pcx"}}) {
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, BANNER + "Checking Params...\r\n" + USAGE);
  }
  // Nothing touched: the directory holds only the run's own files.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().rfind("run.", 0), 0u) << e.path();
}

TEST_F(Morlisk, MissingInputIsNamed) {
  for (const std::string name : {"nope.pcx", ""}) {
    const RunResult r = run({name, "out.lmp"});
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(r.out, BANNER + "Checking Params...\r\nInput File \"" + name + "\" not Found...\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists("out.lmp"));
  }
}

// The output named as the input file by any name: refused before anything is created,
// so the input is not cut to nothing. A copy of it is another file and is written.
TEST_F(Morlisk, OutputThatIsTheInputFileIsRefused) {
  struct Case {
    const char* what;
    const char* output;
    void (*make)();
    bool refused;
  };
  const Case cases[] = {
      {"same name", "in.pcx", [] {}, true},
      {"other case", "IN.PCX", [] {}, true},
      {"other spelling", ".\\In.Pcx", [] {}, true},
      {"symbolic link", "sym.pcx", [] { std::filesystem::create_symlink("in.pcx", "sym.pcx"); }, true},
      {"hard link", "hard.pcx", [] { std::filesystem::create_hard_link("in.pcx", "hard.pcx"); }, true},
      {"a copy", "copy.pcx", [] { std::filesystem::copy_file("in.pcx", "copy.pcx"); }, false},
  };
  const std::string input = pcx_with_data(std::string(50, '\1'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(e.path());
    write_file("in.pcx", input);
    c.make();
    std::vector<std::string> before;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) before.push_back(e.path().filename());
    const RunResult r = run({"in.pcx", c.output});
    EXPECT_EQ(r.status, c.refused ? 11 : 0);
    EXPECT_EQ(read_file("in.pcx"), input);
    if (!c.refused) {
      EXPECT_EQ(read_file(c.output).size(), 8u + 50);
      continue;
    }
    EXPECT_EQ(r.out, BANNER + "Checking Params...\r\nOutput File \"" + c.output + "\" is the Input File...\r\n\r\n");
    std::vector<std::string> after;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind("run.", 0) != 0) after.push_back(e.path().filename());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);  // no file made beside it
  }
}

TEST_F(Morlisk, RefusedHeadersLeaveNoOutput) {
  struct Case {
    const char* what;
    std::string file;
    std::string message;
  };
  std::string not_zsoft = pcx_with_data(std::string(12, '\1'));
  not_zsoft[0] = 11;
  std::string four_bit = pcx_with_data(std::string(12, '\1'));
  four_bit[3] = 4;
  auto with_planes = [](uint8_t planes) {
    std::string file = pcx_with_data(std::string(36, '\1'));
    file[65] = char(planes);
    return file;
  };
  const Case cases[] = {
      {"manufacturer", not_zsoft, "Not a ZSoft PCX File"},
      {"bits per pixel", four_bit, "PCX file header corrupted or incompatible..."},
      // 8 bits in three planes is true colour (red, green, blue rows), no palette indices.
      {"three planes", with_planes(3), "3 colour planes, where a 256-colour PCX has 1"},
      {"four planes", with_planes(4), "4 colour planes, where a 256-colour PCX has 1"},
      {"no plane", with_planes(0), "0 colour planes, where a 256-colour PCX has 1"},
      // Too short to hold the header and the palette block: refused, not read past.
      {"896 bytes", pcx_with_data("").substr(0, 896), "File too short: 896 bytes, where a 256-colour PCX has at least 897"},
      {"100 bytes", std::string(100, '\x0A'), "File too short: 100 bytes, where a 256-colour PCX has at least 897"},
      {"empty", "", "File too short: 0 bytes, where a 256-colour PCX has at least 897"},
      // xmax below xmin: the 16-bit difference, widened with its sign, gives no picture.
      {"width -4", pcx_file(10, 0, 5, 0, "", ""), "Picture size -4 x 1, where a picture has at least 1 x 1"},
      {"-1 x -1", pcx_file(0, 0, -2, -2, std::string(12, '\1'), ""), "Picture size -1 x -1, where a picture has at least 1 x 1"},
      {"height 0", pcx_file(0, 5, 9, 4, std::string(12, '\1'), ""), "Picture size 10 x 0, where a picture has at least 1 x 1"},
      {"width -32768", pcx_file(0, 0, 32767, 0, "", ""), "Picture size -32768 x 1, where a picture has at least 1 x 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("in.pcx", c.file);
    const RunResult r = run({"in.pcx", "out.lmp"});
    EXPECT_EQ(r.status, 12);
    EXPECT_EQ(r.out, BANNER + "Checking Params...\r\nInitiating Conversion...Done!\r\nInterpreting File Header..." +
                         c.message + "\r\nHeader Problem...Corrupted\r\n");
    EXPECT_FALSE(std::filesystem::exists("out.lmp"));
  }
}

// Every refusal ends with a status of its own, and --help lists each as the run gives it.
TEST_F(Morlisk, HelpListsTheExitStatusOfEachRefusal) {
  const RunResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  std::string not_zsoft = pcx_with_data(std::string(12, '\1'));
  not_zsoft[0] = 11;
  write_file("in.pcx", pcx_with_data(std::string(12, '\1')));
  write_file("bad.pcx", not_zsoft);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* help_line;
  };
  const Case cases[] = {
      {{"in.pcx", "out.lmp"}, 0, "  0    the picture was converted\r\n"},
      {{}, 1, "  1    the input or the output is not named (the syntax is shown)\r\n"},
      {{"in.pcx"}, 1, "  1    the input or the output is not named (the syntax is shown)\r\n"},
      {{"nope.pcx", "out.lmp"}, 10, "  10   the input file is not found\r\n"},
      {{"in.pcx", "IN.PCX"}, 11, "  11   the output file is the input file\r\n"},
      {{"bad.pcx", "out.lmp"}, 12, "  12   the header is refused (not a ZSoft PCX, not 8 bits in one plane,\r\n"},
      {{"in.pcx", "no/such/dir/out.lmp"}, 3, "  3, 5 the output cannot be created (no such folder; protected)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.help_line);
    EXPECT_EQ(run(c.args).status, c.status);
    EXPECT_NE(help.out.find(c.help_line), std::string::npos) << help.out;
  }
}

TEST_F(Morlisk, CellsOfTheBar) {
  struct Case {
    size_t data_bytes;
    size_t cells;
  };
  // 40,000 bytes: 39,103 of data, a cell per 559 bytes, 69 cells. 100 bytes: one a
  // byte. Under 35 bytes the step would round to 0: one a byte too. 35 rounds to 1.
  for (const Case c : {Case{39103, 69}, Case{100, 100}, Case{20, 20}, Case{34, 34}, Case{35, 35}, Case{0, 0},
                       Case{140, 70}, Case{104, 104}, Case{105, 52}}) {
    SCOPED_TRACE(c.data_bytes);
    std::string data;
    for (size_t i = 0; i < c.data_bytes; ++i) data += char(i % 0xC0);  // plain pixels only
    write_file("in.pcx", pcx_with_data(data));
    const RunResult r = run({"in.pcx", "out.lmp"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, converted_text(c.cells));
    const std::string lmp = read_file("out.lmp");
    ASSERT_EQ(lmp.size(), 8 + c.data_bytes);
    EXPECT_EQ(le32_at(lmp, 0), 4u);
    EXPECT_EQ(le32_at(lmp, 4), 3u);
    EXPECT_EQ(lmp.substr(8), data);
  }
}

TEST_F(Morlisk, RunsAndTheEndOfTheData) {
  struct Case {
    const char* what;
    std::string data, pixels;
  };
  const Case cases[] = {
      {"runs", std::string("\xC3\x07\x01\xC0\x09\xC1\xC5", 7), std::string("\x07\x07\x07\x01\xC5", 5)},
      // A count byte as the last data byte: the data ends there, the palette is no pixel.
      {"run cut by the end", std::string("\x01\x02\xC5", 3), std::string("\x01\x02", 2)},
      {"only a count byte", std::string("\xFF", 1), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("in.pcx", pcx_with_data(c.data));
    const RunResult r = run({"in.pcx", "out.lmp"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Conversion Complete"), std::string::npos);
    EXPECT_EQ(read_file("out.lmp").substr(8), c.pixels);
  }
}

TEST_F(Morlisk, HeaderFieldsGiveTheSize) {
  // Version 0 and encoding 0 are not looked at; 319 wide with 320-byte lines keeps
  // the fill bytes in the rows.
  std::string file = pcx_file(0, 0, 318, 1, std::string(640, '\x05'), "", 0, 8, 320);
  file[2] = 0;
  write_file("in.pcx", file);
  ASSERT_EQ(run({"in.pcx", "out.lmp"}).status, 0);
  std::string lmp = read_file("out.lmp");
  EXPECT_EQ(le32_at(lmp, 0), 319u);
  EXPECT_EQ(le32_at(lmp, 4), 2u);
  EXPECT_EQ(lmp.size(), 8u + 640);
  write_file("in.pcx", pcx_file(0, 0, 319, 199, "", ""));
  write_file("out.lmp", std::string(100000, 'x'));  // overwritten
  ASSERT_EQ(run({"in.pcx", "out.lmp", "ignored"}).status, 0);
  lmp = read_file("out.lmp");
  EXPECT_EQ(lmp.size(), 8u);
  EXPECT_EQ(le32_at(lmp, 0), 320u);
  EXPECT_EQ(le32_at(lmp, 4), 200u);
}

TEST_F(Morlisk, FileErrorsEndTheRunWithTheirCode) {
  write_file("in.pcx", pcx_with_data(std::string(50, '\1')));
  RunResult r = run({"in.pcx", "no/such/dir/out.lmp"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("\r\nRuntime error 3: path not found"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Conversion Complete"), std::string::npos);
  write_file("locked.lmp", "old");
  ::chmod("locked.lmp", 0444);
  r = run({"in.pcx", "locked.lmp"});
  EXPECT_EQ(r.status, 5);
  EXPECT_NE(r.out.find("Runtime error 5: file access denied"), std::string::npos) << r.out;
  EXPECT_EQ(read_file("locked.lmp"), "old");
}

// ---- pictures written by the peer tools

std::string random_ppm(int w, int h, uint32_t seed) {
  std::string out = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  const std::string indices = test_pixels(size_t(w * h), seed);
  for (char i : indices) {  // a few hundred colours, runs of equal ones
    const uint8_t v = uint8_t(i);
    out += char(v);
    out += char(v * 7);
    out += char(255 - v);
  }
  return out;
}

// A true-colour PCX is 8 bits in three planes (four with alpha): refused as a header
// problem, where it once made an LMP of three times the picture's bytes.
TEST_F(Morlisk, TrueColourPicturesWrittenByImageMagickAreRefused) {
  REQUIRE_TOOL("convert");
  struct Case {
    const char* type;
    int planes;
  };
  std::string ppm = "P6\n40 30\n255\n";
  for (int i = 0; i < 40 * 30 * 3; ++i) ppm += char(i * 37 % 251);  // few runs: past 897 bytes
  write_file("in.ppm", ppm);
  for (const Case c : {Case{"TrueColor", 3}, Case{"TrueColorAlpha", 4}}) {
    SCOPED_TRACE(c.type);
    std::filesystem::remove("out.lmp");
    ASSERT_EQ(shell(std::string("convert in.ppm -type ") + c.type + " in.pcx"), 0);
    const std::string pcx = read_file("in.pcx");
    ASSERT_EQ(pcx[3], 8);
    ASSERT_EQ(pcx[65], c.planes);
    ASSERT_GE(pcx.size(), 897u);
    const RunResult r = run({"in.pcx", "out.lmp"});
    EXPECT_EQ(r.status, 12);
    EXPECT_NE(r.out.find("Interpreting File Header..." + std::to_string(c.planes) +
                         " colour planes, where a 256-colour PCX has 1\r\nHeader Problem...Corrupted\r\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Conversion Complete"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("out.lmp"));
  }
}

TEST_F(Morlisk, PicturesWrittenByImageMagickConvertToItsIndices) {
  REQUIRE_TOOL("convert");
  struct Size {
    int w, h;
  };
  for (const Size s : {Size{1, 1}, Size{3, 1}, Size{7, 5}, Size{33, 17}, Size{199, 3}, Size{319, 200}, Size{320, 200}}) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    write_file("in.ppm", random_ppm(s.w, s.h, uint32_t(s.w * 1000 + s.h)));
    ASSERT_EQ(shell("convert in.ppm -type Palette -colors 256 in.pcx"), 0);
    const std::string pcx = read_file("in.pcx");
    ASSERT_EQ(pcx[3], 8);
    ASSERT_EQ(le16_at(pcx, 66), s.w) << "bytes per line";
    const std::string indices = magick_indices("in.pcx");
    ASSERT_EQ(indices.size(), size_t(s.w * s.h));
    const RunResult r = run({"in.pcx", "out.lmp"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string lmp = read_file("out.lmp");
    EXPECT_EQ(le32_at(lmp, 0), uint32_t(s.w));
    EXPECT_EQ(le32_at(lmp, 4), uint32_t(s.h));
    EXPECT_TRUE(same_bytes(lmp.substr(8), indices));
  }
}

TEST_F(Morlisk, PicturesWrittenByNetpbmConvertToTheirIndices) {
  REQUIRE_TOOL("ppmtopcx");
  REQUIRE_TOOL("pcxtoppm");
  for (int w : {5, 64, 250}) {
    SCOPED_TRACE(w);
    // Grey levels through a grey-ramp palette: the index of a pixel is its level.
    const std::string levels = test_pixels(size_t(w * 9), uint32_t(w));
    write_file("in.pgm", "P5\n" + std::to_string(w) + " 9\n255\n" + levels);
    write_file("ramp.ppm", "P6\n256 1\n255\n" + ramp_palette_8bit());
    ASSERT_EQ(shell("ppmtopcx -8bit -palette=ramp.ppm in.pgm > in.pcx 2>/dev/null"), 0);
    const RunResult r = run({"in.pcx", "out.lmp"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(same_bytes(read_file("out.lmp").substr(8), levels));
    // And netpbm reads back what it wrote the same way.
    ASSERT_EQ(shell("pcxtoppm in.pcx 2>/dev/null | ppmtopgm | tail -c " + std::to_string(w * 9) + " > back.idx"), 0);
    EXPECT_TRUE(same_bytes(read_file("back.idx"), levels));
  }
}

TEST_F(Morlisk, RealPicturesConvertToWhatImageMagickDecodes) {
  REQUIRE_TOOL("convert");
  const std::string base = std::string(ZEB_REALDATA_DIR) + "/librequake-2020/freeassets/";
  const char* files[] = {"misslav/deepone.pcx", "misslav/spike.pcx", "misslav/crystal/crystal.pcx",
                         "wip/models/chillo/dog/h_dog.pcx", "wip/models/crystal/crystal.pcx"};
  int converted = 0;
  for (const char* f : files) {
    const std::string pcx = read_file(base + f);
    if (pcx.empty()) continue;
    SCOPED_TRACE(f);
    write_file("in.pcx", pcx);
    const std::string indices = magick_indices("in.pcx");
    ASSERT_FALSE(indices.empty());
    const RunResult r = run({"in.pcx", "out.lmp"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string lmp = read_file("out.lmp");
    const uint32_t w = le16_at(pcx, 8) - le16_at(pcx, 4) + 1, h = le16_at(pcx, 10) - le16_at(pcx, 6) + 1;
    EXPECT_EQ(le32_at(lmp, 0), w);
    EXPECT_EQ(le32_at(lmp, 4), h);
    EXPECT_TRUE(same_bytes(lmp.substr(8), indices));
    // A cell per step bytes: 69 or 70 of them, as the step's rounding falls.
    const long total = long(pcx.size()) - 897, step = std::lround(total / 100.0 / 7.0 * 10.0);
    EXPECT_EQ(count_of(r.out, FULL), size_t(total / step));
    EXPECT_GE(count_of(r.out, FULL), 69u);
    ++converted;
  }
  if (!converted) GTEST_SKIP() << "no realdata PCX files under " << base;
}

}  // namespace
