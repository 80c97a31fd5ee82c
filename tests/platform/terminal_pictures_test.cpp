// Mode 13h in the terminal front end: the character art it writes, decoded back into
// pixels, in each colour mode beside the truecolour one (judged by ImageMagick), and
// what it writes when the frame does or does not change.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/frontends/terminal.h"
#include "platform/machine.h"
#include "platform/utf8.h"
#include "support/primitives.h"
#include "tests/platform/pty.h"
#include "tests/platform/test_support.h"
#include "tests/platform/tmux.h"

namespace {

// Sets the environment for the run of one front end and puts it back after.
class Environment {
 public:
  Environment(const char* term, const char* colorterm) {
    save("TERM");
    save("COLORTERM");
    ::setenv("TERM", term, 1);
    if (colorterm)
      ::setenv("COLORTERM", colorterm, 1);
    else
      ::unsetenv("COLORTERM");
  }
  ~Environment() {
    for (const auto& [name, value] : saved_)
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
  }

 private:
  void save(const char* name) {
    const char* v = std::getenv(name);
    saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

using Rgb = std::array<uint8_t, 3>;

// Quake's palette, from the project's own text of it.
std::vector<Rgb> quake_palette() {
  std::ifstream in(std::string(ZEB_SOURCE_DIR) + "/needed/quake-palette.txt");
  std::vector<Rgb> palette(256);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int i, r, g, b;
    if (fields >> i >> r >> g >> b && i >= 0 && i < 256) palette[size_t(i)] = {uint8_t(r), uint8_t(g), uint8_t(b)};
  }
  return palette;
}

// Quake's sixteen ramps of sixteen shades, each ramp a band across the screen from dark
// to light: the browns, greys and skin tones that pictures in packs are made of.
void draw_ramps(Machine& m) {
  set_mode_13h();
  const std::vector<Rgb> palette = quake_palette();
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) m.vga().dac[size_t(i * 3 + c)] = uint8_t(palette[size_t(i)][size_t(c)] / 4);
  ++m.vga().changes;
  uint8_t* frame = m.graphics_memory();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) frame[y * 320 + x] = uint8_t((y * 16 / 200) * 16 + x * 16 / 320);
}

// The colours a terminal shows for the sixteen basic colours: xterm's, and the Linux
// console's (the VGA's).
const Rgb XTERM_16[16] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},  {0, 0, 238},    {205, 0, 205},
                          {0, 205, 205},   {229, 229, 229}, {127, 127, 127}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                          {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
const Rgb CONSOLE_16[16] = {{0, 0, 0},      {170, 0, 0},    {0, 170, 0},    {170, 85, 0},   {0, 0, 170},   {170, 0, 170},
                            {0, 170, 170},  {170, 170, 170}, {85, 85, 85},  {255, 85, 85},  {85, 255, 85}, {255, 255, 85},
                            {85, 85, 255},  {255, 85, 255}, {85, 255, 255}, {255, 255, 255}};

std::vector<Rgb> palette_256(const Rgb* basic) {
  std::vector<Rgb> p(basic, basic + 16);
  const uint8_t levels[6] = {0, 95, 135, 175, 215, 255};
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p.push_back({levels[r], levels[g], levels[b]});
  for (int i = 0; i < 24; ++i) p.push_back({uint8_t(8 + 10 * i), uint8_t(8 + 10 * i), uint8_t(8 + 10 * i)});
  return p;
}

// Character art decoded as a terminal shows it: each cell two pixels, one above the
// other. Only the cells that were written make the picture (its bounding box).
struct Decoded {
  int width = 0, height = 0;  // pixels
  std::vector<Rgb> pixels;
};

Decoded decode_cells(const std::string& bytes, const std::vector<Rgb>& palette, int cols, int rows) {
  struct Cell {
    Rgb top{}, bottom{};
    bool written = false;
  };
  std::vector<Cell> cells(size_t(cols * rows));
  int row = 0, col = 0;
  Rgb fg{229, 229, 229}, bg{0, 0, 0};
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] == '\033' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
      if (end >= bytes.size()) break;
      std::string params = bytes.substr(i + 2, end - i - 2);
      const char final_byte = bytes[end];
      i = end + 1;
      if (!params.empty() && params[0] == '?') continue;
      std::vector<int> n;
      std::istringstream fields(params);
      std::string field;
      while (std::getline(fields, field, ';')) n.push_back(field.empty() ? 0 : std::stoi(field));
      if (final_byte == 'H') {
        row = (n.size() > 0 && n[0] > 0 ? n[0] : 1) - 1;
        col = (n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1;
      } else if (final_byte == 'm') {
        if (n.empty()) n.push_back(0);
        for (size_t k = 0; k < n.size(); ++k) {
          const int v = n[k];
          if ((v == 38 || v == 48) && k + 1 < n.size()) {
            Rgb c{};
            if (n[k + 1] == 2 && k + 4 < n.size()) {
              c = {uint8_t(n[k + 2]), uint8_t(n[k + 3]), uint8_t(n[k + 4])};
              k += 4;
            } else if (n[k + 1] == 5 && k + 2 < n.size()) {
              c = palette[size_t(n[k + 2] & 0xFF)];
              k += 2;
            }
            (v == 38 ? fg : bg) = c;
          } else if (v == 0) {
            fg = {229, 229, 229};
            bg = {0, 0, 0};
          } else if (v >= 30 && v <= 37) {
            fg = palette[size_t(v - 30)];
          } else if (v >= 90 && v <= 97) {
            fg = palette[size_t(v - 90 + 8)];
          } else if (v >= 40 && v <= 47) {
            bg = palette[size_t(v - 40)];
          } else if (v >= 100 && v <= 107) {
            bg = palette[size_t(v - 100 + 8)];
          }
        }
      }
      continue;
    }
    if (bytes[i] == '\033') {  // another escape: kitty's delete, and the like
      i += 2;
      continue;
    }
    const char32_t c = utf8_next(bytes.data(), bytes.size(), i);
    if (c < 0x20) continue;
    if (row >= 0 && row < rows && col >= 0 && col < cols) {
      Cell& cell = cells[size_t(row * cols + col)];
      cell.written = true;
      cell.top = c == U'▀' || c == U'█' ? fg : c == U'▄' ? bg : bg;
      cell.bottom = c == U'▄' || c == U'█' ? fg : bg;
    }
    ++col;
  }
  int top = rows, bottom = -1, left = cols, right = -1;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (cells[size_t(r * cols + c)].written) {
        top = std::min(top, r);
        bottom = std::max(bottom, r);
        left = std::min(left, c);
        right = std::max(right, c);
      }
  Decoded d;
  if (bottom < 0) return d;
  d.width = right - left + 1;
  d.height = (bottom - top + 1) * 2;
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      const Cell& cell = cells[size_t((top + y / 2) * cols + left + x)];
      d.pixels.push_back(y % 2 == 0 ? cell.top : cell.bottom);
    }
  return d;
}

void write_ppm(const std::string& path, int width, int height, const std::vector<Rgb>& pixels) {
  std::string data = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (const Rgb& p : pixels) data.append(reinterpret_cast<const char*>(p.data()), 3);
  write_file(path, data);
}

// ImageMagick's normalised RMSE between two pictures of one size, both seen from a
// distance (averaged over blocks of 4x4 pixels, as a dither is meant to be seen).
double distant_error(const std::string& a, const std::string& b) {
  shell("convert " + a + " -scale 25% " + a + ".far.ppm");
  shell("convert " + b + " -scale 25% " + b + ".far.ppm");
  const std::string out = shell("compare -metric RMSE " + a + ".far.ppm " + b + ".far.ppm null:");
  const size_t open = out.find('(');
  return open == std::string::npos ? -1 : std::atof(out.c_str() + open + 1);
}

// What the front end writes for the ramps in a terminal of 160x60 of the given kind.
std::string draw_in(const char* term, const char* colorterm) {
  Environment env(term, colorterm);
  Pty pty;
  pty.set_size(160, 60);
  Machine m;
  MachineScope s(m);
  TerminalFrontEnd front(pty.slave, pty.slave);
  EXPECT_TRUE(front.start());
  m.set_front_end(&front);
  draw_ramps(m);
  usleep(15000);  // the front end presents at most 70 times a second
  front.present(m);
  std::string written = pty.drain();
  m.set_front_end(nullptr);
  front.finish(m, 0, "");
  pty.drain();
  return written;
}

struct ColourCase {
  const char* name;
  const char* term;
  const char* colorterm;
  const Rgb* basic;  // the terminal's sixteen colours
  int colours;       // 256 or 16
};

TEST(TerminalPictures, EveryColourModeStaysCloseToTheTruecolourPicture) {
  if (!TerminalFrontEnd::draws_pictures()) GTEST_SKIP() << "this build draws no pictures in a terminal";
  if (shell("command -v compare").find("compare") == std::string::npos) GTEST_SKIP() << "ImageMagick is not installed";
  TempDir dir;
  const std::string truecolour = dir.file("truecolour.ppm");
  const Decoded reference = decode_cells(draw_in("xterm-256color", "truecolor"), palette_256(XTERM_16), 160, 60);
  ASSERT_GT(reference.width, 100);
  write_ppm(truecolour, reference.width, reference.height, reference.pixels);
  const ColourCase cases[] = {
      {"256 colours", "xterm-256color", nullptr, XTERM_16, 256},
      {"16 colours, xterm", "xterm", nullptr, XTERM_16, 16},
      {"16 colours, Linux console", "linux", nullptr, CONSOLE_16, 16},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Rgb> palette = palette_256(c.basic);
    const Decoded d = decode_cells(draw_in(c.term, c.colorterm), palette, 160, 60);
    ASSERT_EQ(d.width, reference.width);
    ASSERT_EQ(d.height, reference.height);
    const std::string shown = dir.file("shown.ppm"), posterised = dir.file("posterised.ppm"),
                      colours = dir.file("palette.ppm");
    write_ppm(shown, d.width, d.height, d.pixels);
    // The same picture mapped to the nearest of the terminal's colours, without a
    // dither: what a posterised rendering looks like.
    write_ppm(colours, c.colours, 1, std::vector<Rgb>(palette.begin(), palette.begin() + c.colours));
    ASSERT_EQ(shell("convert " + truecolour + " -dither None -remap " + colours + " " + posterised), "");
    const double error = distant_error(shown, truecolour);
    const double undithered = distant_error(posterised, truecolour);
    std::printf("%s: error %.4f beside the truecolour picture, undithered %.4f\n", c.name, error, undithered);
    ASSERT_GE(error, 0);
    ASSERT_GT(undithered, 0);
    EXPECT_LT(error, undithered);
    // The picture's mean colour stays (no large area turns into another hue).
    const std::string mean_shown = shell("convert " + shown + " -scale 1x1! -format '%[fx:r*255] %[fx:g*255] %[fx:b*255]' info:");
    const std::string mean_true = shell("convert " + truecolour + " -scale 1x1! -format '%[fx:r*255] %[fx:g*255] %[fx:b*255]' info:");
    double a[3] = {}, b[3] = {};
    ASSERT_EQ(std::sscanf(mean_shown.c_str(), "%lf %lf %lf", &a[0], &a[1], &a[2]), 3) << mean_shown;
    ASSERT_EQ(std::sscanf(mean_true.c_str(), "%lf %lf %lf", &b[0], &b[1], &b[2]), 3) << mean_true;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 12) << "component " << k << ": " << mean_shown << " beside " << mean_true;
  }
}

TEST(TerminalPictures, WritesOnlyChangedCellsNothingForAFrameThatStaysAndAtMost25ASecond) {
  if (!TerminalFrontEnd::draws_pictures()) GTEST_SKIP() << "this build draws no pictures in a terminal";
  Environment env("xterm-256color", "truecolor");
  Pty pty;
  pty.set_size(160, 60);
  Machine m;
  MachineScope s(m);
  TerminalFrontEnd front(pty.slave, pty.slave);
  ASSERT_TRUE(front.start());
  m.set_front_end(&front);
  draw_ramps(m);
  usleep(15000);
  front.present(m);
  const std::string whole = pty.drain();
  ASSERT_GT(whole.size(), 50000u);
  // The same frame again: nothing is written.
  usleep(50000);
  m.touch_display();
  front.present(m);
  EXPECT_EQ(pty.drain(), "");
  // Presents until something is written (at most a second); gives it.
  auto next_picture = [&] {
    std::string written;
    for (int waited = 0; waited < 1000 && written.empty(); waited += 15) {
      usleep(15000);
      front.present(m);
      written = pty.drain();
    }
    return written;
  };
  // A small square changes: only its cells are written.
  uint8_t* frame = m.graphics_memory();
  for (int y = 100; y < 110; ++y)
    for (int x = 150; x < 160; ++x) frame[y * 320 + x] = 15;
  const std::string step = next_picture();
  EXPECT_GT(step.size(), 0u);
  EXPECT_LT(step.size(), whole.size() / 20) << "a change of 100 pixels wrote " << step.size() << " bytes";
  // Another change right after that picture waits for the interval of at least 1/25 s,
  // then is drawn without another change of the frame.
  for (int y = 20; y < 30; ++y)
    for (int x = 20; x < 30; ++x) frame[y * 320 + x] = 15;
  front.present(m);
  EXPECT_EQ(pty.drain(), "") << "a picture right after the last one";
  EXPECT_NE(next_picture(), "") << "the waiting picture was not drawn";
  m.set_front_end(nullptr);
  front.finish(m, 0, "");
}

struct QueryCase {
  const char* name;
  const char* term;
  std::vector<std::pair<std::string, std::string>> answers;  // what the terminal says to what
  const char* kind;  // "sixel", "kitty" or "art"
  bool waits;        // the time limit passes before the name decides
};

const char* picture_kind(const std::string& written) {
  if (written.find("\033Pq") != std::string::npos || written.find("\033P0;1;0q") != std::string::npos ||
      written.find("q\"1;1;") != std::string::npos)
    return "sixel";
  if (written.find("\033_Ga=T") != std::string::npos) return "kitty";
  if (written.find("▀") != std::string::npos) return "art";
  return "none";
}

TEST(TerminalPictures, AsksTheTerminalForSixelAndKittyGraphicsAndFallsBackOnItsName) {
  if (!TerminalFrontEnd::draws_pictures()) GTEST_SKIP() << "this build draws no pictures in a terminal";
  const QueryCase cases[] = {
      {"xterm -ti vt340 answers 4", "xterm-256color", {{"\033[c", "\033[?63;1;2;4;6;9;15;22c"}}, "sixel", false},
      {"kitty answers the query", "xterm-256color",
       {{"a=q,t=d,f=24;AAAA\033\\", "\033_Gi=31;OK\033\\"}, {"\033[c", "\033[?62;c"}}, "kitty", false},
      {"a refused query is no kitty", "xterm-kitty",
       {{"a=q,t=d,f=24;AAAA\033\\", "\033_Gi=31;ENOTSUPPORTED:no\033\\"}, {"\033[c", "\033[?62;22c"}}, "art", false},
      {"tmux answers without 4", "mlterm", {{"\033[c", "\033[?1;2c"}}, "art", false},
      {"no answer, a name without graphics", "xterm-256color", {}, "art", true},
      {"no answer, a name with sixel", "mlterm", {}, "sixel", true},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.name);
    Environment env(c.term, "truecolor");
    Pty pty(c.answers);
    pty.set_size(80, 25, 160, 100);  // cells of 2x4 pixels: small pictures, quickly made
    Machine m;
    MachineScope s(m);
    TerminalFrontEnd front(pty.slave, pty.slave);
    ASSERT_TRUE(front.start());
    m.set_front_end(&front);
    draw_ramps(m);
    usleep(15000);
    const auto start = std::chrono::steady_clock::now();
    front.present(m);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const std::string written = pty.drain();
    EXPECT_STREQ(picture_kind(written), c.kind);
    if (c.waits) {
      EXPECT_GE(waited.count(), 200);
      EXPECT_LT(waited.count(), 1500);
    } else {
      EXPECT_LT(waited.count(), 200) << "the answer was not taken as it came";
    }
    m.set_front_end(nullptr);
    front.finish(m, 0, "");
  }
}

TEST(TerminalPictures, AKeyTypedWhileTheTerminalAnswersIsKept) {
  if (!TerminalFrontEnd::draws_pictures()) GTEST_SKIP() << "this build draws no pictures in a terminal";
  Environment env("xterm-256color", "truecolor");
  Pty pty(std::vector<std::pair<std::string, std::string>>{{"\033[c", "x\033[?1;2cy"}});
  Machine m;
  MachineScope s(m);
  TerminalFrontEnd front(pty.slave, pty.slave);
  ASSERT_TRUE(front.start());
  m.set_front_end(&front);
  draw_ramps(m);
  usleep(15000);
  front.present(m);
  pty.drain();
  front.pump(m);
  std::string typed;
  while (!m.keyboard().empty()) typed += char(m.keyboard().pop().character);
  EXPECT_EQ(typed, "xy");
  m.set_front_end(nullptr);
  front.finish(m, 0, "");
}

}  // namespace
