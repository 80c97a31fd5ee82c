#include "platform/frontends/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef ZEB_HAVE_CHAFA
#include "platform/frontends/chafa_calls.h"
#endif

#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/frontends/screen_render.h"
#include "platform/utf8.h"
#include "platform/vga.h"

namespace {

int64_t mono_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The icons of the program's font, as symbols a terminal has: a sound, a picture,
// a 3D model, two cells each.
const char* const ICONS[7] = {nullptr, "♪", "♫", "▣", "▤", "◢", "◣"};

const uint8_t VGA_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int nearest_256(const uint8_t rgb6[3]) {
  // The 6x6x6 cube of the 256-colour palette.
  auto level = [](int v8) { return v8 < 48 ? 0 : v8 < 115 ? 1 : (v8 - 35) / 40; };
  const int r = level(rgb6[0] * 255 / 63), g = level(rgb6[1] * 255 / 63), b = level(rgb6[2] * 255 / 63);
  return 16 + 36 * r + 6 * g + b;
}

// Formatting into a caller's buffer without allocation or stdio, so that a fatal
// signal's handler can draw the last screen with the same code as a normal end.
char* put_text(char* p, const char* s) {
  while (*s) *p++ = *s++;
  return p;
}

char* put_number(char* p, int v) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n > 0) *p++ = digits[--n];
  return p;
}

char* put_glyph(char* p, uint8_t c, bool program_font) {
  if (program_font && c >= 1 && c <= 6) return put_text(p, ICONS[c]);
  return p + utf8_encode(CP437_GLYPHS[c], p);
}

char* put_sgr(char* p, uint8_t attribute, TerminalColours colours) {
  const int fg = attribute & 0x0F, bg = (attribute >> 4) & 0x0F;  // bit 7: a bright background
  switch (colours) {
    case TerminalColours::TRUE_COLOUR: {
      const uint8_t* f = TEXT_PALETTE[fg];
      const uint8_t* b = TEXT_PALETTE[bg];
      p = put_text(p, "\033[0;38;2;");
      for (int i = 0; i < 3; ++i) {
        p = put_number(p, f[i] * 255 / 63);
        *p++ = ';';
      }
      p = put_text(p, "48;2;");
      for (int i = 0; i < 3; ++i) {
        p = put_number(p, b[i] * 255 / 63);
        *p++ = i < 2 ? ';' : 'm';
      }
      return p;
    }
    case TerminalColours::PALETTE_256:
      p = put_text(p, "\033[0;38;5;");
      p = put_number(p, nearest_256(TEXT_PALETTE[fg]));
      p = put_text(p, ";48;5;");
      p = put_number(p, nearest_256(TEXT_PALETTE[bg]));
      *p++ = 'm';
      return p;
    case TerminalColours::BASIC_16:
      break;
  }
  p = put_text(p, "\033[0;");
  p = put_number(p, fg < 8 ? 30 + VGA_TO_ANSI[fg] : 90 + VGA_TO_ANSI[fg - 8]);
  *p++ = ';';
  p = put_number(p, bg < 8 ? 40 + VGA_TO_ANSI[bg] : 100 + VGA_TO_ANSI[bg - 8]);
  *p++ = 'm';
  return p;
}

// The last text screen as it stays on the terminal, the shell's prompt right below it:
// the rows down to the last one with something on it (blank rows below it would push the
// screen's top off a terminal of 25 rows), or down to the cursor's row and in it up to
// the cursor where that row has text before the cursor. Each cell takes at most an
// attribute change of 38 bytes and a glyph of 4.
constexpr size_t LAST_SCREEN_BYTES = 80 * 25 * 42 + 25 * 8;
char last_screen[LAST_SCREEN_BYTES];

bool blank_cell(const uint8_t* cell) {
  const uint8_t c = cell[0];
  return (c == 0x00 || c == 0x20 || c == 0xFF) && (cell[1] & 0x70) == 0;
}

size_t format_last_screen(const uint8_t* text, const Vga& vga, TerminalColours colours, char* out) {
  char* p = out;
  const int cursor_row = vga.cursor_row < 25 ? vga.cursor_row : 24;
  const int cursor_col = vga.cursor_col < 80 ? vga.cursor_col : 80;
  int last_row = -1;  // the last row written, and whether it ends at the cursor
  bool ends_at_cursor = false;
  for (int row = 0; row < 25; ++row) {
    const int end = row == cursor_row ? cursor_col : 80;
    for (int col = 0; col < end; ++col)
      if (!blank_cell(text + (row * 80 + col) * 2)) {
        last_row = row;
        ends_at_cursor = row == cursor_row;
        break;
      }
    if (row == cursor_row) break;
  }
  for (int row = 0; row <= last_row; ++row) {
    int last_attr = -1;
    const int end = ends_at_cursor && row == last_row ? cursor_col : 80;
    for (int col = 0; col < end; ++col) {
      const uint8_t attr = text[(row * 80 + col) * 2 + 1];
      if (attr != last_attr) {
        p = put_sgr(p, attr, colours);
        last_attr = attr;
      }
      p = put_glyph(p, text[(row * 80 + col) * 2], vga.user_font);
    }
    p = put_text(p, "\033[0m");
    if (!(ends_at_cursor && row == last_row)) p = put_text(p, "\r\n");
  }
  return size_t(p - out);
}

void write_all(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, bytes, n);
    if (w <= 0) return;
    bytes += w;
    n -= size_t(w);
  }
}

// What a signal handler needs to put the terminal back and leave the last screen on
// it: plain data only.
struct SavedTerminal {
  int fd = -1;
  bool saved = false;
  termios mode{};
  volatile sig_atomic_t on_screen = 0;
  const uint8_t* text = nullptr;  // the machine's text memory and VGA, while shown
  const Vga* vga = nullptr;
  TerminalColours colours = TerminalColours::BASIC_16;
} saved_terminal;

const char RESTORE[] = "\033[0m\033[?25h\033>\033[?1049l";

// Back to the shell's screen; in text mode the last screen is written onto it, as at
// a normal end. Every way out comes here: the end of the run, exit, a signal.
void leave_screen_now() {
  if (saved_terminal.fd < 0 || !saved_terminal.on_screen) return;
  saved_terminal.on_screen = 0;
  write_all(saved_terminal.fd, RESTORE, sizeof RESTORE - 1);
  if (saved_terminal.text && saved_terminal.vga && saved_terminal.vga->mode == 0x03)
    write_all(saved_terminal.fd, last_screen,
              format_last_screen(saved_terminal.text, *saved_terminal.vga, saved_terminal.colours, last_screen));
}

void restore_terminal_now() {
  if (saved_terminal.fd < 0) return;
  leave_screen_now();
  if (saved_terminal.saved) tcsetattr(saved_terminal.fd, TCSAFLUSH, &saved_terminal.mode);
}

void on_fatal_signal(int sig) {
  restore_terminal_now();
  signal(sig, SIG_DFL);
  raise(sig);
}

volatile sig_atomic_t size_changed = 1;
void on_resize(int) { size_changed = 1; }

}  // namespace

std::string TerminalFrontEnd::cell_glyph(uint8_t c, bool program_font) {
  char buffer[8];
  return std::string(buffer, put_glyph(buffer, c, program_font));
}

std::string TerminalFrontEnd::sgr(uint8_t attribute, TerminalColours colours) {
  char buffer[64];
  return std::string(buffer, put_sgr(buffer, attribute, colours));
}

TerminalFrontEnd::TerminalFrontEnd(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {
  const char* colorterm = std::getenv("COLORTERM");
  const char* term = std::getenv("TERM");
  if (colorterm && (std::strstr(colorterm, "truecolor") || std::strstr(colorterm, "24bit")))
    colours_ = TerminalColours::TRUE_COLOUR;
  else if (term && std::strstr(term, "256color"))
    colours_ = TerminalColours::PALETTE_256;
}

#ifdef ZEB_HAVE_CHAFA
struct TerminalFrontEnd::Picture {
  ChafaTermInfo* term = nullptr;
  ChafaCanvasConfig* config = nullptr;
  ChafaCanvas* canvas = nullptr;
  ChafaPixelMode pixel_mode = CHAFA_PIXEL_MODE_SYMBOLS;
  int width = 0, height = 0;  // in cells
  ~Picture() {
    if (canvas) chafa.chafa_canvas_unref(canvas);
    if (config) chafa.chafa_canvas_config_unref(config);
    if (term) chafa.chafa_term_info_unref(term);
  }
};

void TerminalFrontEnd::draw_graphics(Machine& m) {
  const bool new_mode = !shown_valid_ || shown_mode_ != 0x13;
  const uint8_t* frame = m.graphics_memory();
  if (!new_mode && m.vga().changes == shown_dac_changes_ && shown_frame_.size() == 64000 &&
      std::memcmp(frame, shown_frame_.data(), 64000) == 0)
    return;
  if (!picture_) {
    if (!load_chafa()) {
      draw_no_pictures_notice();
      return;
    }
    picture_ = new Picture;
    extern char** environ;
    picture_->term = chafa.chafa_term_db_detect(chafa.chafa_term_db_get_default(), environ);
    if (chafa.chafa_term_info_have_seq(picture_->term, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
      picture_->pixel_mode = CHAFA_PIXEL_MODE_KITTY;
    else if (chafa.chafa_term_info_have_seq(picture_->term, CHAFA_TERM_SEQ_BEGIN_SIXELS))
      picture_->pixel_mode = CHAFA_PIXEL_MODE_SIXELS;
  }
  Picture& p = *picture_;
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
    if (!p.config) p.config = chafa.chafa_canvas_config_new();
    chafa.chafa_canvas_config_set_geometry(p.config, width, height);
    chafa.chafa_canvas_config_set_cell_geometry(p.config, cell_w, cell_h);
    chafa.chafa_canvas_config_set_pixel_mode(p.config, p.pixel_mode);
    chafa.chafa_canvas_config_set_canvas_mode(p.config, colours_ == TerminalColours::TRUE_COLOUR   ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                  : colours_ == TerminalColours::PALETTE_256 ? CHAFA_CANVAS_MODE_INDEXED_256
                                                                                             : CHAFA_CANVAS_MODE_INDEXED_16);
    p.canvas = chafa.chafa_canvas_new(p.config);
    p.width = width;
    p.height = height;
  }
  shown_frame_.assign(frame, frame + 64000);
  shown_dac_changes_ = m.vga().changes;
  std::vector<uint8_t> rgb;
  render_graphics_rgb(m, rgb);
  chafa.chafa_canvas_draw_all_pixels(p.canvas, CHAFA_PIXEL_RGB8, rgb.data(), 320, 200, 320 * 3);
  GString* printed = chafa.chafa_canvas_print(p.canvas, p.term);
  const int top = (rows_ - height) / 2 + 1, left = (cols_ - width) / 2 + 1;
  std::string out = new_mode ? "\033[0m\033[2J\033[?25l" : "\033[?25l";
  char move[32];
  if (p.pixel_mode == CHAFA_PIXEL_MODE_SYMBOLS) {
    // Character art comes as rows; each goes to its place in the middle of the terminal.
    int row = 0;
    size_t start = 0;
    const std::string art(printed->str, printed->len);
    while (start <= art.size() && row < height) {
      size_t end = art.find('\n', start);
      if (end == std::string::npos) end = art.size();
      std::snprintf(move, sizeof move, "\033[%d;%dH", top + row, left);
      out += move;
      out.append(art, start, end - start);
      start = end + 1;
      ++row;
    }
  } else {
    std::snprintf(move, sizeof move, "\033[%d;%dH", top, left);
    out += move;
    out.append(printed->str, printed->len);
  }
  out += "\033[0m";
  chafa.g_string_free(printed, TRUE);
  write_out(out);
  shown_mode_ = 0x13;
  shown_valid_ = true;
}
#else
struct TerminalFrontEnd::Picture {};

void TerminalFrontEnd::draw_graphics(Machine&) { draw_no_pictures_notice(); }
#endif

void TerminalFrontEnd::draw_no_pictures_notice() {
  if (!shown_valid_ || shown_mode_ != 0x13) {
    draw_notice("Graphics mode: this build shows no pictures in a terminal. Press a key to go on.");
    shown_mode_ = 0x13;
    shown_valid_ = true;
  }
}

TerminalFrontEnd::~TerminalFrontEnd() {
  delete picture_;
  if (started_) leave_screen(nullptr);
  restore_terminal_now();
  saved_terminal.fd = -1;
}

bool TerminalFrontEnd::start() {
  if (!isatty(in_fd_) || !isatty(out_fd_)) return false;
  saved_terminal.fd = out_fd_;
  saved_terminal.saved = tcgetattr(in_fd_, &saved_terminal.mode) == 0;
  termios raw = saved_terminal.mode;
  raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
  raw.c_iflag &= tcflag_t(~(IXON | ICRNL));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(in_fd_, TCSANOW, &raw);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV})
    signal(sig, on_fatal_signal);
  signal(SIGWINCH, on_resize);
  std::atexit(restore_terminal_now);
  started_ = true;
  return true;
}

void TerminalFrontEnd::write_out(const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(out_fd_, s.data() + done, s.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  bytes_written_ += done;
}

void TerminalFrontEnd::enter_screen(Machine& m) {
  saved_terminal.text = m.text_memory();
  saved_terminal.vga = &m.vga();
  saved_terminal.colours = colours_;
  std::fflush(stdout);
  write_out("\033[?1049h\033=\033[?25l\033[2J");
  on_screen_ = true;
  saved_terminal.on_screen = 1;
  shown_valid_ = false;
}

void TerminalFrontEnd::query_size() {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row && ws.ws_col) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  }
  too_small_ = rows_ < 25 || cols_ < 80;
  top_ = too_small_ ? 0 : (rows_ - 25) / 2;
  left_ = too_small_ ? 0 : (cols_ - 80) / 2;
}

void TerminalFrontEnd::clear_terminal() {
  std::string out = "\033[0m\033[2J";
#ifdef ZEB_HAVE_CHAFA
  // Kitty graphics stay above the cells until deleted.
  if (picture_ && picture_->pixel_mode == CHAFA_PIXEL_MODE_KITTY) out += "\033_Ga=d\033\\";
#endif
  write_out(out);
}

void TerminalFrontEnd::draw_notice(const std::string& text) {
  write_out("\033[0m\033[2J\033[?25l\033[1;1H" + text);
}

void TerminalFrontEnd::present(Machine& m) {
  if (!started_ || !m.display_touched()) return;
  const int64_t now = mono_ns();
  if (now - last_present_ns_ < 1'000'000'000 / 70) return;
  last_present_ns_ = now;
  if (!on_screen_) enter_screen(m);
  if (size_changed) {
    size_changed = 0;
    query_size();
    shown_valid_ = false;
    write_out("\033[0m\033[2J");
  }
  if (too_small_) {
    if (!shown_valid_) {
      char text[160];
      std::snprintf(text, sizeof text, "Please make the terminal at least 80x25 (it is %dx%d).", cols_, rows_);
      draw_notice(text);
      shown_valid_ = true;
    }
    return;
  }
  const Vga& vga = m.vga();
  // A mode set starts the whole terminal anew: a picture may have covered more of it
  // than the text screen does, and the text screen less than a picture.
  if (vga.mode_sets != shown_mode_sets_) {
    shown_mode_sets_ = vga.mode_sets;
    clear_terminal();
    shown_valid_ = false;
  }
  if (vga.mode == 0x13) {
    draw_graphics(m);
    return;
  }
  draw_text(m, !shown_valid_ || shown_mode_ != vga.mode || shown_font_ != vga.user_font);
}

void TerminalFrontEnd::draw_text(Machine& m, bool full) {
  const Vga& vga = m.vga();
  const uint8_t* text = m.text_memory();
  std::string out;
  int last_attr = -1, cursor_at = -1;
  for (int i = 0; i < 80 * 25; ++i) {
    const uint16_t cell = uint16_t(text[i * 2] | text[i * 2 + 1] << 8);
    if (!full && shown_[size_t(i)] == cell) continue;
    if (cursor_at != i) {
      char move[32];
      std::snprintf(move, sizeof move, "\033[%d;%dH", top_ + i / 80 + 1, left_ + i % 80 + 1);
      out += move;
    }
    if (last_attr != text[i * 2 + 1]) {
      last_attr = text[i * 2 + 1];
      out += sgr(uint8_t(last_attr), colours_);
    }
    out += cell_glyph(text[i * 2], vga.user_font);
    shown_[size_t(i)] = cell;
    cursor_at = i % 80 == 79 ? -1 : i + 1;
  }
  const int cursor = vga.cursor_visible() ? vga.cursor_row * 80 + vga.cursor_col : -1;
  if (!out.empty() || cursor != shown_cursor_ || full) {
    if (cursor >= 0) {
      char move[48];
      std::snprintf(move, sizeof move, "\033[%d;%dH\033[?25h", top_ + cursor / 80 + 1, left_ + cursor % 80 + 1);
      out += move;
    } else {
      out += "\033[?25l";
    }
    shown_cursor_ = cursor;
  }
  if (!out.empty()) write_out(out);
  shown_valid_ = true;
  shown_mode_ = vga.mode;
  shown_font_ = vga.user_font;
}

void TerminalFrontEnd::pump(Machine& m) {
  if (!started_) return;
  present(m);
  const int64_t now_ms = mono_ns() / 1'000'000;
  char buffer[256];
  std::string bytes;
  for (;;) {
    const ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, size_t(n));
  }
  std::vector<Key> keys = bytes.empty() ? decoder_.idle(now_ms) : decoder_.feed(bytes, now_ms);
  held_.take(keys);
  held_.feed(m);
}

void TerminalFrontEnd::leave_screen(Machine* m) {
  if (!on_screen_) return;
  on_screen_ = false;
  if (!m) {
    saved_terminal.text = nullptr;
    saved_terminal.vga = nullptr;
  }
  leave_screen_now();
  saved_terminal.text = nullptr;
  saved_terminal.vga = nullptr;
}

void TerminalFrontEnd::finish(Machine& m, int, const std::string& reason) {
  if (started_) {
    last_present_ns_ = 0;
    leave_screen(&m);
    restore_terminal_now();
  }
  if (!reason.empty()) std::fprintf(stderr, "machine: %s\n", reason.c_str());
}

bool TerminalFrontEnd::draws_pictures() {
#ifdef ZEB_HAVE_CHAFA
  return load_chafa();
#else
  return false;
#endif
}
