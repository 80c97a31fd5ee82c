// Mode 13h in the terminal: the frame through libchafa, as sixel or kitty graphics where
// the terminal has them, else as character art of half blocks whose cells are written
// only where they changed. A picture is made only when the frame or the DAC changed, at
// most 25 times a second and so that making pictures takes at most about a sixteenth of a
// core: an animation is shown at a rate the terminal can take (fewer pictures a second in
// a large terminal, where each costs more), and its last frame is drawn once the
// interval has passed. A single change (a key in a viewer) is drawn at once.
#include <malloc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/frontends/terminal.h"
#include "platform/machine.h"

#ifdef ZEB_HAVE_CHAFA
#include "platform/frontends/chafa_calls.h"
#include "platform/frontends/terminal_answer.h"
#include "platform/frontends/screen_render.h"
#include "platform/utf8.h"

namespace {

constexpr int64_t PICTURE_INTERVAL_NS = 1'000'000'000 / 25;
constexpr int64_t INTERVALS_PER_COST = 16;  // a picture's CPU time to the time until the next

int64_t clock_ns(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// One cell of character art: its symbol and its colours as the canvas mode gives them
// (0xRRGGBB in truecolour, a palette index otherwise).
struct ArtCell {
  uint32_t symbol = 0;
  int32_t fg = -1, bg = -1;
  bool operator==(const ArtCell&) const = default;
};

void put_colour(std::string& out, bool foreground, int32_t colour, TerminalColours colours) {
  char text[32];
  switch (colours) {
    case TerminalColours::TRUE_COLOUR:
      std::snprintf(text, sizeof text, "%d;2;%d;%d;%d", foreground ? 38 : 48, (colour >> 16) & 0xFF,
                    (colour >> 8) & 0xFF, colour & 0xFF);
      break;
    case TerminalColours::PALETTE_256:
      std::snprintf(text, sizeof text, "%d;5;%d", foreground ? 38 : 48, colour & 0xFF);
      break;
    case TerminalColours::BASIC_16: {
      const int c = colour & 0x0F;
      std::snprintf(text, sizeof text, "%d", (foreground ? 30 : 40) + (c < 8 ? c : 60 + c - 8));
      break;
    }
  }
  out += text;
}

// The sixteen colours as terminals show them, in the order of their SGR numbers:
// xterm's, and the Linux console's (the VGA's, with its brown).
const uint8_t XTERM_16[16][3] = {{0, 0, 0},       {205, 0, 0},     {0, 205, 0},     {205, 205, 0},
                                 {0, 0, 238},     {205, 0, 205},   {0, 205, 205},   {229, 229, 229},
                                 {127, 127, 127}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                 {92, 92, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
const uint8_t CONSOLE_16[16][3] = {{0, 0, 0},      {170, 0, 0},     {0, 170, 0},     {170, 85, 0},
                                   {0, 0, 170},    {170, 0, 170},   {0, 170, 170},   {170, 170, 170},
                                   {85, 85, 85},   {255, 85, 85},   {85, 255, 85},   {255, 255, 85},
                                   {85, 85, 255},  {255, 85, 255},  {85, 255, 255},  {255, 255, 255}};

// A 4x4 ordered dither over the half cells, thresholds 0-15.
const uint8_t BAYER_4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
constexpr int DITHER_SPREAD_16 = 96;  // about the distance between neighbouring colours

// The basic colour a half cell of 0xRRGGBB at (x, y) of the half-cell grid shows as.
int32_t dithered_16(int32_t rgb, int x, int y, const uint8_t (*palette)[3]) {
  const int d = (BAYER_4[y & 3][x & 3] * 2 - 15) * DITHER_SPREAD_16 / 32;
  const int r = ((rgb >> 16) & 0xFF) + d, g = ((rgb >> 8) & 0xFF) + d, b = (rgb & 0xFF) + d;
  int best = 0, best_distance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    const int dr = r - palette[i][0], dg = g - palette[i][1], db = b - palette[i][2];
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

// The colour of the 256 a half cell of 0xRRGGBB at (x, y) of the half-cell grid shows
// as: each component between the two levels of the 6x6x6 cube around it, the upper one
// where its place between them passes the threshold; a grey (near-neutral colours) on the
// finer ramp of 24 greys the same way. Only 16-255: terminals differ in 0-15.
int32_t dithered_256(int32_t rgb, int x, int y) {
  static const int LEVELS[6] = {0, 95, 135, 175, 215, 255};
  const int threshold = BAYER_4[y & 3][x & 3] * 2 + 1;  // of 32
  const int c[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
  if (std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) < 12) {
    // Black (16), the greys 8-238 (232-255) and white (231), ten apart or nearly.
    const int v = (c[0] + c[1] + c[2]) / 3;
    if (v < 8) return v * 32 > threshold * 8 ? 232 : 16;
    if (v >= 238) return (v - 238) * 32 > threshold * 17 ? 231 : 255;
    const int step = (v - 8) / 10, within = (v - 8) % 10;
    return 232 + step + (within * 32 > threshold * 10 ? 1 : 0);
  }
  int index[3];
  for (int k = 0; k < 3; ++k) {
    int lo = 0;
    while (lo < 4 && LEVELS[lo + 1] <= c[k]) ++lo;
    const int span = LEVELS[lo + 1] - LEVELS[lo];
    index[k] = c[k] >= 255 ? 5 : lo + ((c[k] - LEVELS[lo]) * 32 > threshold * span ? 1 : 0);
  }
  return 16 + 36 * index[0] + 6 * index[1] + index[2];
}

// How long the terminal has to answer the graphics query before its name decides.
constexpr int ANSWER_TIMEOUT_MS = 250;

// Asks the terminal whether it has kitty's graphics or sixel; gives what came back within
// the time limit (not complete where the terminal did not answer).
TerminalGraphicsAnswer ask_terminal(int in_fd, int out_fd) {
  std::string bytes;
  TerminalGraphicsAnswer answer;
  const size_t query_length = std::strlen(TERMINAL_GRAPHICS_QUERY);
  if (::write(out_fd, TERMINAL_GRAPHICS_QUERY, query_length) != ssize_t(query_length)) return answer;
  const int64_t deadline = clock_ns(CLOCK_MONOTONIC) + int64_t(ANSWER_TIMEOUT_MS) * 1'000'000;
  for (;;) {
    const int64_t left_ms = (deadline - clock_ns(CLOCK_MONOTONIC)) / 1'000'000;
    if (left_ms <= 0) break;
    pollfd p{in_fd, POLLIN, 0};
    if (::poll(&p, 1, int(left_ms)) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(in_fd, buffer, sizeof buffer);
    if (n > 0) bytes.append(buffer, size_t(n));
    answer = parse_terminal_graphics_answer(bytes);
    if (answer.complete) return answer;
  }
  answer = parse_terminal_graphics_answer(bytes);
  // Without the end of an answer, all that came is what the user typed.
  if (!answer.complete) answer.other = bytes;
  return answer;
}

}  // namespace

struct TerminalFrontEnd::Picture {
  ChafaTermInfo* term = nullptr;
  ChafaCanvasConfig* config = nullptr;
  ChafaCanvas* canvas = nullptr;
  ChafaSymbolMap* symbols = nullptr;
  ChafaPixelMode pixel_mode = CHAFA_PIXEL_MODE_SYMBOLS;
  int width = 0, height = 0;  // in cells
  int top = 1, left = 1;      // where it is on the terminal, 1-based
  std::vector<ArtCell> shown;  // the character art on the terminal; empty after a clear
  std::vector<uint8_t> rgb;
  const uint8_t (*basic)[3] = XTERM_16;  // the sixteen colours, where only they are used
  int64_t made_ns = 0;  // when the last picture was made
  int64_t cost_ns = 0;  // the CPU time it took
  ~Picture() {
    if (canvas) chafa.chafa_canvas_unref(canvas);
    if (config) chafa.chafa_canvas_config_unref(config);
    if (symbols) chafa.chafa_symbol_map_unref(symbols);
    if (term) chafa.chafa_term_info_unref(term);
  }
};

bool TerminalFrontEnd::draws_pictures() { return load_chafa(); }

bool TerminalFrontEnd::kitty_pictures() const { return picture_ && picture_->pixel_mode == CHAFA_PIXEL_MODE_KITTY; }

void TerminalFrontEnd::delete_picture() {
  delete picture_;
  picture_ = nullptr;
}

void TerminalFrontEnd::draw_graphics(Machine& m) {
  const bool new_mode = !shown_valid_ || shown_mode_ != 0x13;
  const uint8_t* frame = m.graphics_memory();
  picture_due_ = false;
  if (!new_mode && m.vga().changes == shown_dac_changes_ && shown_frame_.size() == 64000 &&
      std::memcmp(frame, shown_frame_.data(), 64000) == 0)
    return;
  if (!picture_) {
    if (!load_chafa()) {
      draw_no_pictures_notice();
      return;
    }
    // One thread: a picture of the terminal's size is made in a few milliseconds, less
    // than starting threads for it costs.
    chafa.chafa_set_n_threads(1);
    // libchafa takes and frees buffers of megabytes for every picture; kept by the
    // allocator instead of going back to the system each time, they cost no page
    // faults (a third of a picture's time otherwise).
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    picture_ = new Picture;
    // What the terminal says it has; where it does not answer, what its name says.
    const TerminalGraphicsAnswer answer = ask_terminal(in_fd_, out_fd_);
    held_.take(decoder_.feed(answer.other, clock_ns(CLOCK_MONOTONIC) / 1'000'000));
    extern char** environ;
    if (answer.complete) {
      // libchafa's own sequences for either kind, whatever the terminal is called.
      picture_->term = chafa.chafa_term_db_get_fallback_info(chafa.chafa_term_db_get_default());
      picture_->pixel_mode = answer.kitty   ? CHAFA_PIXEL_MODE_KITTY
                             : answer.sixel ? CHAFA_PIXEL_MODE_SIXELS
                                            : CHAFA_PIXEL_MODE_SYMBOLS;
    } else {
      picture_->term = chafa.chafa_term_db_detect(chafa.chafa_term_db_get_default(), environ);
      if (chafa.chafa_term_info_have_seq(picture_->term, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
        picture_->pixel_mode = CHAFA_PIXEL_MODE_KITTY;
      else if (chafa.chafa_term_info_have_seq(picture_->term, CHAFA_TERM_SEQ_BEGIN_SIXELS))
        picture_->pixel_mode = CHAFA_PIXEL_MODE_SIXELS;
    }
  }
  Picture& p = *picture_;
  const int64_t now = clock_ns(CLOCK_MONOTONIC);
  if (!new_mode && now - p.made_ns < std::max(PICTURE_INTERVAL_NS, p.cost_ns * INTERVALS_PER_COST)) {
    picture_due_ = true;  // drawn by a later present, once the interval has passed
    return;
  }
  p.made_ns = now;
  // The largest 4:3 picture that fits, with cells twice as high as wide.
  winsize ws{};
  ioctl(out_fd_, TIOCGWINSZ, &ws);
  const int cell_w = ws.ws_xpixel && ws.ws_col ? ws.ws_xpixel / ws.ws_col : 10;
  const int cell_h = ws.ws_ypixel && ws.ws_row ? ws.ws_ypixel / ws.ws_row : 20;
  int width = cols_, height = width * 3 * cell_w / (4 * cell_h);
  if (height > rows_) {
    height = rows_;
    width = height * 4 * cell_h / (3 * cell_w);
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (!p.canvas || width != p.width || height != p.height) {
    if (p.canvas) chafa.chafa_canvas_unref(p.canvas);
    if (!p.config) {
      p.config = chafa.chafa_canvas_config_new();
      chafa.chafa_canvas_config_set_pixel_mode(p.config, p.pixel_mode);
      // Character art is made in truecolour and its two colours a cell are dithered here
      // onto the terminal's 256 or 16: libchafa's sixteen colours are not the ones
      // terminals show (its red is 800000h, where xterm shows CD0000h and the Linux
      // console AA0000h, so that browns came out red), and its dither tripled the cost of
      // a picture (6 to 18 ms at 160x60) for a worse one.
      chafa.chafa_canvas_config_set_canvas_mode(
          p.config, p.pixel_mode == CHAFA_PIXEL_MODE_SYMBOLS     ? CHAFA_CANVAS_MODE_TRUECOLOR
                    : colours_ == TerminalColours::PALETTE_256 ? CHAFA_CANVAS_MODE_INDEXED_256
                    : colours_ == TerminalColours::BASIC_16    ? CHAFA_CANVAS_MODE_INDEXED_16
                                                               : CHAFA_CANVAS_MODE_TRUECOLOR);
      const char* term = std::getenv("TERM");
      if (term && std::strncmp(term, "linux", 5) == 0) p.basic = CONSOLE_16;
      // The upper half block alone: two colours a cell, one above the other, so that
      // no shapes are compared. Of the work factors, the full one measured cheapest
      // with it (and its colours are the best).
      p.symbols = chafa.chafa_symbol_map_new();
      chafa.chafa_symbol_map_add_by_range(p.symbols, 0x2580, 0x2580);
      chafa.chafa_canvas_config_set_symbol_map(p.config, p.symbols);
      chafa.chafa_canvas_config_set_work_factor(p.config, 1.0f);
    }
    chafa.chafa_canvas_config_set_geometry(p.config, width, height);
    chafa.chafa_canvas_config_set_cell_geometry(p.config, cell_w, cell_h);
    p.canvas = chafa.chafa_canvas_new(p.config);
    p.width = width;
    p.height = height;
    p.shown.clear();
  }
  if (new_mode) p.shown.clear();  // the terminal was cleared
  const int64_t cpu_start = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
  shown_frame_.assign(frame, frame + 64000);
  shown_dac_changes_ = m.vga().changes;
  render_graphics_rgb(m, p.rgb);
  chafa.chafa_canvas_draw_all_pixels(p.canvas, CHAFA_PIXEL_RGB8, p.rgb.data(), 320, 200, 320 * 3);
  p.top = (rows_ - height) / 2 + 1;
  p.left = (cols_ - width) / 2 + 1;
  std::string out = new_mode ? "\033[0m\033[2J\033[?25l" : "\033[?25l";
  char move[32];
  if (p.pixel_mode == CHAFA_PIXEL_MODE_SYMBOLS) {
    // Only the cells that changed since the last picture, each run of them after one
    // cursor move, a colour change only where the colours change.
    const bool all = p.shown.empty();
    p.shown.resize(size_t(width) * size_t(height));
    ArtCell last_colours;
    bool colours_known = false;
    for (int y = 0; y < height; ++y) {
      int at = -1;  // the column the terminal's cursor is at in this row, -1 unknown
      for (int x = 0; x < width; ++x) {
        ArtCell cell;
        cell.symbol = chafa.chafa_canvas_get_char_at(p.canvas, x, y);
        gint fg = 0, bg = 0;
        chafa.chafa_canvas_get_raw_colors_at(p.canvas, x, y, &fg, &bg);
        // An ordered dither mixes the nearest colours the terminal has, so that shades
        // and hues it has not got still show, and stay put from one frame of an
        // animation to the next; one grain is half a cell, what a half block can show.
        if (colours_ != TerminalColours::TRUE_COLOUR) {
          const int32_t top = cell.symbol == ' ' ? bg : fg;
          fg = colours_ == TerminalColours::BASIC_16 ? dithered_16(top, x, 2 * y, p.basic) : dithered_256(top, x, 2 * y);
          bg = colours_ == TerminalColours::BASIC_16 ? dithered_16(bg, x, 2 * y + 1, p.basic)
                                                     : dithered_256(bg, x, 2 * y + 1);
          cell.symbol = fg == bg ? ' ' : 0x2580;
        }
        // A space shows its background only: its foreground does not matter.
        cell.fg = cell.symbol == ' ' ? -1 : fg;
        cell.bg = bg;
        ArtCell& shown = p.shown[size_t(y) * size_t(width) + size_t(x)];
        if (!all && shown == cell) continue;
        shown = cell;
        if (at != x) {
          std::snprintf(move, sizeof move, "\033[%d;%dH", p.top + y, p.left + x);
          out += move;
        }
        const bool fg_changes = cell.fg >= 0 && (!colours_known || cell.fg != last_colours.fg);
        const bool bg_changes = !colours_known || cell.bg != last_colours.bg;
        if (fg_changes || bg_changes) {
          out += "\033[";
          if (fg_changes) put_colour(out, true, cell.fg, colours_);
          if (fg_changes && bg_changes) out += ';';
          if (bg_changes) put_colour(out, false, cell.bg, colours_);
          out += 'm';
          if (fg_changes) last_colours.fg = cell.fg;
          last_colours.bg = cell.bg;
          colours_known = true;
        }
        char glyph[4];
        out.append(glyph, utf8_encode(cell.symbol, glyph));
        at = x + 1;
      }
    }
    if (!all && out == "\033[?25l") {  // nothing changed on the terminal
      p.cost_ns = clock_ns(CLOCK_PROCESS_CPUTIME_ID) - cpu_start;
      return;
    }
  } else {
    GString* printed = chafa.chafa_canvas_print(p.canvas, p.term);
    std::snprintf(move, sizeof move, "\033[%d;%dH", p.top, p.left);
    out += move;
    out.append(printed->str, printed->len);
    chafa.g_string_free(printed, TRUE);
  }
  out += "\033[0m";
  write_out(out);
  p.cost_ns = clock_ns(CLOCK_PROCESS_CPUTIME_ID) - cpu_start;
  shown_mode_ = 0x13;
  shown_valid_ = true;
}
#else
struct TerminalFrontEnd::Picture {};

bool TerminalFrontEnd::draws_pictures() { return false; }

bool TerminalFrontEnd::kitty_pictures() const { return false; }

void TerminalFrontEnd::delete_picture() {}

void TerminalFrontEnd::draw_graphics(Machine&) { draw_no_pictures_notice(); }
#endif

void TerminalFrontEnd::draw_no_pictures_notice() {
  if (!shown_valid_ || shown_mode_ != 0x13) {
    draw_notice("Graphics mode: this build shows no pictures in a terminal. Press a key to go on.");
    shown_mode_ = 0x13;
    shown_valid_ = true;
  }
}
