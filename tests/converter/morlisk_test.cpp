// MORLISK, the real binary: its texts and exit statuses, the progress bar's cells, the
// refusals, the mended edge cases, file errors, the palettes (Quake's kept, others mapped
// to Quake's nearest colours, /R), and the pictures that ImageMagick and netpbm write,
// converted to exactly the indices those tools decode.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "editing/export_lmp_as_pcx.h"
#include "pack/pack_state.h"
#include "tests/browser/pack_fixture.h"
#include "tests/platform/run_binary.h"
#include "tests/viewers/picture_fixture.h"

#define MORLISK_BINARY ZEB_BUILD_DIR "/morlisk"

namespace {

const std::string BANNER = "MORLISK 2.0 ── 8-bit PCX picture to LMP graphic converter\r\n";
const std::string USAGE =
    "Syntax is as follows:\r\n\r\n  MORLISK [Input] [Ouput]\r\n\r\n"
    "Where Input is the PCX File, and Output is a something .LMP\r\n\r\nPlease reload and try again!\r\n\r\n";
const std::string FULL = "█", EMPTY = "░";

// Quake's palette as 8-bit components, read here from the table the build compiles in.
std::string quake_palette() {
  std::ifstream in(std::string(ZEB_SOURCE_DIR) + "/needed/quake-palette.txt");
  std::string palette, line;
  while (std::getline(in, line)) {
    std::istringstream fields(line.substr(0, line.find('#')));
    int index, r, g, b;
    if (fields >> index >> r >> g >> b) palette += {char(r), char(g), char(b)};
  }
  return palette;
}
const std::string QUAKE = quake_palette();

uint8_t component(const std::string& palette, size_t index, int c) { return uint8_t(palette[3 * index + size_t(c)]); }

// The Quake index nearest to r, g, b: the pairs (distance, index) in order, so the
// lowest index wins among colours as near.
uint8_t nearest_in_quake(int r, int g, int b) {
  std::vector<std::pair<int, int>> candidates;  // the squared distance orders as the distance
  for (int i = 0; i < 256; ++i) {
    const int dr = r - component(QUAKE, i, 0), dg = g - component(QUAKE, i, 1), db = b - component(QUAKE, i, 2);
    candidates.push_back({dr * dr + dg * dg + db * db, i});
  }
  return uint8_t(std::min_element(candidates.begin(), candidates.end())->second);
}

// Entry `index` of `palette` is Quake's own colour there, at the VGA's 6 bits at least.
bool quakes_own(const std::string& palette, size_t index) {
  for (int c = 0; c < 3; ++c)
    if (component(palette, index, c) / 4 != component(QUAKE, index, c) / 4) return false;
  return true;
}

// The LMP's pixels for `indices` into `palette`: the indices themselves when the palette
// is Quake's, else each colour that is not Quake's own at its index as Quake's nearest.
std::string quake_indices(const std::string& palette, const std::string& indices) {
  bool quakes = true;
  for (size_t i = 0; i < 256; ++i) quakes = quakes && quakes_own(palette, i);
  if (quakes) return indices;
  std::string out;
  for (char c : indices) {
    const size_t i = uint8_t(c);
    out += quakes_own(palette, i) ? c
                                  : char(nearest_in_quake(component(palette, i, 0), component(palette, i, 1),
                                                          component(palette, i, 2)));
  }
  return out;
}

// The line after "Conversion Complete" for a palette that is not Quake's: the colours
// of the picture (its distinct indices) that are not Quake's own at their index.
std::string mapped_line(const std::string& palette, const std::string& indices) {
  std::set<uint8_t> mapped;
  for (char c : indices)
    if (!quakes_own(palette, uint8_t(c))) mapped.insert(uint8_t(c));
  return "Conversion Complete\r\nPalette differs from Quake's: " + std::to_string(mapped.size()) +
         (mapped.size() == 1 ? " colour" : " colours") + " mapped to the nearest\r\n\r\n";
}

size_t count_of(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

class Morlisk : public testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args) { return run_binary(MORLISK_BINARY, args); }
  // A PCX in Quake's palette whose data part is `data` as stored; a header that reads
  // 4 x 3 pixels.
  static std::string pcx_with_data(const std::string& data, int16_t xmax = 3, int16_t ymax = 2) {
    return pcx_file(0, 0, xmax, ymax, data, QUAKE);
  }
  // The bar's cells for `total` bytes of data: one a step, the step rounded from total / 70.
  static size_t cells_for(size_t total) {
    const long step = std::max(1L, std::lround(double(total) / 100.0 / 7.0 * 10.0));
    return total / size_t(step);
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
  EXPECT_NE(help.out.find("  MORLISK [Input] [Output] [/R]\r\n"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("  /R   keeps the picture's own palette indices\r\n"), std::string::npos);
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
  std::string file = pcx_file(0, 0, 318, 1, std::string(640, '\x05'), QUAKE, 0, 8, 320);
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

// ---- palettes

// Every index of a 16 x 16 picture, each pixel a run of one (so 192 and more are pixels).
const std::string EVERY_INDEX = [] {
  std::string pixels;
  for (int i = 0; i < 256; ++i) pixels += char(i);
  return pixels;
}();

// Quake's palette, the one ZEB's export writes (the 6-bit values of the build's zeb.pal
// times 4), or with /R any palette: the indices as they are, and the text as designed.
TEST_F(Morlisk, QuakesPaletteAndRawRunsKeepTheIndices) {
  std::string exported;
  for (char c : read_file(std::string(ZEB_BUILD_DIR) + "/needed/zeb.pal")) exported += char(uint8_t(c) * 4);
  ASSERT_EQ(exported.size(), 768u);
  ASSERT_NE(exported, QUAKE);  // the low two bits are gone
  std::string part_exported = QUAKE;
  for (size_t i = 0; i < 768; i += 5) part_exported[i] = char(uint8_t(part_exported[i]) & 0xFC);
  struct Case {
    const char* what;
    std::string palette;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"Quake's", QUAKE, {"in.pcx", "out.lmp"}},
      {"Quake's at 6 bits", exported, {"in.pcx", "out.lmp"}},
      {"some entries at 6 bits", part_exported, {"in.pcx", "out.lmp"}},
      {"a ramp, /R last", ramp_palette_8bit(), {"in.pcx", "out.lmp", "/R"}},
      {"a ramp, /r first", ramp_palette_8bit(), {"/r", "in.pcx", "out.lmp"}},
      {"a ramp, /R between", ramp_palette_8bit(), {"in.pcx", "/R", "out.lmp", "ignored"}},
      {"black, /R", "", {"in.pcx", "out.lmp", "/R"}},
  };
  const std::string data = pcx_runs_of_one(EVERY_INDEX);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("in.pcx", pcx_file(0, 0, 15, 15, data, c.palette));
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, converted_text(cells_for(data.size())));
    EXPECT_TRUE(same_bytes(read_file("out.lmp"), lmp_bytes(16, 16, EVERY_INDEX)));
  }
}

// Entries of a palette that is not Quake's, one by one: Quake's own colour at its index
// (at 6 bits at least) stays; any other becomes the nearest of Quake's colours, of equals
// the lowest index.
TEST_F(Morlisk, EntriesNotQuakesBecomeTheNearestQuakeColour) {
  auto quake_entry = [](size_t i) { return QUAKE.substr(3 * i, 3); };
  struct Case {
    const char* what;
    uint8_t entry;
    std::string colour;
    uint8_t becomes;
    bool mapped;
  };
  std::string six_bit = quake_entry(200);
  for (char& c : six_bit) c = char(uint8_t(c) & 0xFC);
  const Case cases[] = {
      {"black, which Quake has at 0 and 48", 5, std::string(3, '\0'), 0, true},
      {"as near to 4 as to 5", 6, "\x45\x45\x45", 4, true},
      {"as near to 51 as to 52 and 80", 7, "\x17\x17", 51, true},
      {"far from any", 100, "\xFF\x00\x80", 251, true},
      {"Quake's black at 48", 48, std::string(3, '\0'), 48, false},
      {"Quake's 80, the colour of 51", 80, quake_entry(80), 80, false},
      {"Quake's 200 at 6 bits", 200, six_bit, 200, false},
      {"Quake's 201", 201, quake_entry(201), 201, false},
  };
  std::string palette = ramp_palette_8bit(), pixels, want;
  size_t mapped = 0;
  for (const Case& c : cases) {
    std::string colour = c.colour;
    colour.resize(3, '\0');
    palette.replace(3 * size_t(c.entry), 3, colour);
    pixels += std::string(3, char(c.entry));
    want += std::string(3, char(c.becomes));
    mapped += c.mapped;
  }
  // The independent reckoning agrees with each case's number.
  ASSERT_EQ(quake_indices(palette, pixels), want);
  write_file("in.pcx", pcx_file(0, 0, int16_t(pixels.size() - 1), 0, pcx_runs_of_one(pixels), palette));
  const RunResult r = run({"in.pcx", "out.lmp"});
  EXPECT_EQ(r.status, 0);
  const std::string text = converted_text(cells_for(2 * pixels.size()));
  EXPECT_EQ(r.out, text.substr(0, text.size() - 2) + "Palette differs from Quake's: " + std::to_string(mapped) +
                       " colours mapped to the nearest\r\n\r\n");
  EXPECT_TRUE(same_bytes(read_file("out.lmp"), lmp_bytes(int32_t(pixels.size()), 1, want)));
}

// The build step that compiles Quake's palette in takes the table as it is and refuses a
// table that is not 256 entries "index red green blue" in order.
TEST_F(Morlisk, PaletteTableIsCheckedWhenCompiledIn) {
  const std::string script = std::string(ZEB_SOURCE_DIR) + "/converter/make_quake_palette.cmake";
  auto make = [&](const std::string& table) {
    write_file("table.txt", table);
    std::filesystem::remove("table.cpp");
    return shell("cmake -DPALETTE=table.txt -DOUTPUT=table.cpp -P " + script + " > make.out 2>&1");
  };
  std::string table = "# comment\n";
  for (int i = 0; i < 256; ++i) table += std::to_string(i) + " " + std::to_string(i) + " 0 255 # entry\n";
  ASSERT_EQ(make(table), 0) << read_file("make.out");
  EXPECT_NE(read_file("table.cpp").find("    7, 0, 255,\n    8, 0, 255,\n"), std::string::npos);
  struct Case {
    const char* what;
    std::string table, message;
  };
  const Case cases[] = {
      {"255 entries", table.substr(0, table.find("255 255 0 255")), "has 255 entries; a palette has 256"},
      {"out of order", "1 0 0 0\n", "index 1 where 0 is due"},
      {"a value of 256", "0 256 0 0\n", "entry 0: 256 is outside 0-255"},
      {"three numbers", "0 1 2\n", "\"0 1 2\" is no \"index red green blue\" line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(make(c.table), 0);
    EXPECT_NE(read_file("make.out").find(c.message), std::string::npos) << read_file("make.out");
    EXPECT_FALSE(std::filesystem::exists("table.cpp"));
  }
}

// A picture of known colours saved by ImageMagick with a palette of its own: each pixel
// becomes the Quake colour nearest to the colour it had in the picture; /R keeps the
// indices ImageMagick gave.
TEST_F(Morlisk, PicturesInTheirOwnPaletteGetQuakesNearestColours) {
  REQUIRE_TOOL("convert");
  struct Rgb {
    uint8_t r, g, b;
  };
  struct Case {
    const char* what;
    std::vector<Rgb> colours;
    int w, h;
  };
  const Case cases[] = {
      {"twelve colours",
       {{250, 10, 10}, {10, 250, 10}, {10, 10, 250}, {128, 128, 128}, {200, 150, 40}, {90, 30, 160}, {254, 254, 254},
        {33, 66, 99}, {240, 120, 200}, {6, 2, 3}, {69, 69, 69}, {23, 23, 1}},
       37, 21},
      {"one colour", {{90, 30, 160}}, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string ppm = "P6\n" + std::to_string(c.w) + " " + std::to_string(c.h) + "\n255\n", want;
    const std::string choice = test_pixels(size_t(c.w * c.h), uint32_t(c.w));
    for (char k : choice) {
      const Rgb& rgb = c.colours[uint8_t(k) % c.colours.size()];
      ppm += {char(rgb.r), char(rgb.g), char(rgb.b)};
      want += char(nearest_in_quake(rgb.r, rgb.g, rgb.b));
    }
    write_file("in.ppm", ppm);
    ASSERT_EQ(shell("convert in.ppm -type Palette in.pcx"), 0);
    const std::string pcx = read_file("in.pcx");
    ASSERT_EQ(pcx[3], 8);
    ASSERT_EQ(pcx[65], 1);
    const std::string palette = pcx.substr(pcx.size() - 768), indices = magick_indices("in.pcx");
    for (char i : indices) ASSERT_FALSE(quakes_own(palette, uint8_t(i))) << "a colour that is Quake's at its index";
    RunResult r = run({"in.pcx", "out.lmp"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(same_bytes(read_file("out.lmp"), lmp_bytes(c.w, c.h, want)));
    EXPECT_NE(r.out.find(mapped_line(palette, indices)), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.colours.size() == 1 ? ": 1 colour mapped" : ": 12 colours mapped"), std::string::npos);
    r = run({"in.pcx", "out.lmp", "/R"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(same_bytes(read_file("out.lmp"), lmp_bytes(c.w, c.h, indices)));
    EXPECT_EQ(r.out.find("Palette differs"), std::string::npos);
  }
}

// A graphic exported to PCX by ZEB's own F1 code (with the build's palette) converts back
// to the same LMP, byte for byte.
TEST_F(Morlisk, GraphicsExportedByZebComeBackUnchanged) {
  std::filesystem::create_directories("needed");
  write_file("needed/zeb.pal", read_file(std::string(ZEB_BUILD_DIR) + "/needed/zeb.pal"));
  struct Size {
    int w, h;
  };
  for (const Size s : {Size{16, 16}, Size{64, 32}, Size{320, 200}}) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    const std::string pixels = s.w == 16 ? EVERY_INDEX : test_pixels(size_t(s.w * s.h), uint32_t(s.w));
    const std::string lmp = lmp_bytes(s.w, s.h, pixels);
    {
      Machine m;
      MachineScope scope{m};
      SnapshotFeeder feeder;
      for (char c : std::string("out.pcx")) feeder.keys.push_back(Key{0x1E, uint8_t(c)});
      feeder.keys.push_back(Key{0x1C, '\r'});
      m.set_front_end(&feeder);
      reset_program_state();
      write_file("pack.pak", pack_bytes({{"gfx/pic.lmp", lmp}}));
      ASSERT_EQ(load_pack("pack.pak").status, -1);
      ASSERT_EQ(exit_status_of([] { export_lmp_as_pcx(0); }), -1);
      dos_close(pack_state.handle);
      pack_state.handle = -1;
      m.set_front_end(nullptr);
    }
    const RunResult r = run({"out.pcx", "out.lmp"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("Palette differs"), std::string::npos) << r.out;
    EXPECT_TRUE(same_bytes(read_file("out.lmp"), lmp));
  }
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
    // Its own palette: /R keeps the indices, without it they become Quake's nearest.
    const std::string palette = pcx.substr(pcx.size() - 768);
    for (const bool raw : {true, false}) {
      SCOPED_TRACE(raw ? "/R" : "mapped");
      const RunResult r = raw ? run({"in.pcx", "out.lmp", "/R"}) : run({"in.pcx", "out.lmp"});
      ASSERT_EQ(r.status, 0) << r.out;
      const std::string lmp = read_file("out.lmp");
      EXPECT_EQ(le32_at(lmp, 0), uint32_t(s.w));
      EXPECT_EQ(le32_at(lmp, 4), uint32_t(s.h));
      EXPECT_TRUE(same_bytes(lmp.substr(8), raw ? indices : quake_indices(palette, indices)));
      if (raw)
        EXPECT_EQ(r.out.find("Palette differs"), std::string::npos) << r.out;
      else
        EXPECT_NE(r.out.find(mapped_line(palette, indices)), std::string::npos) << r.out;
    }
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
    RunResult r = run({"in.pcx", "out.lmp", "/R"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(same_bytes(read_file("out.lmp").substr(8), levels));
    // Without /R each grey becomes Quake's nearest (black, Quake's own at 0, stays).
    r = run({"in.pcx", "out.lmp"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(same_bytes(read_file("out.lmp").substr(8), quake_indices(ramp_palette_8bit(), levels)));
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
    // Some keep Quake's palette; others blank its fullbright colours (224-255), which
    // only the pixels of those indices, if any, would show.
    const std::string palette = pcx.substr(pcx.size() - 768);
    EXPECT_TRUE(same_bytes(lmp.substr(8), quake_indices(palette, indices)));
    if (palette == QUAKE)
      EXPECT_EQ(r.out.find("Palette differs"), std::string::npos) << r.out;
    else
      EXPECT_NE(r.out.find(mapped_line(palette, indices)), std::string::npos) << r.out;
    // A cell per step bytes: 69 or 70 of them, as the step's rounding falls.
    const long total = long(pcx.size()) - 897, step = std::lround(total / 100.0 / 7.0 * 10.0);
    EXPECT_EQ(count_of(r.out, FULL), size_t(total / step));
    EXPECT_GE(count_of(r.out, FULL), 69u);
    ++converted;
  }
  if (!converted) GTEST_SKIP() << "no realdata PCX files under " << base;
}

}  // namespace
