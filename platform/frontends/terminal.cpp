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

TerminalFrontEnd::~TerminalFrontEnd() {
  delete_picture();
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
  size_changed = 1;  // the size is read before the first drawing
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
  // Kitty graphics stay above the cells until deleted.
  if (kitty_pictures()) out += "\033_Ga=d\033\\";
  write_out(out);
}

void TerminalFrontEnd::draw_notice(const std::string& text) {
  write_out("\033[0m\033[2J\033[?25l\033[1;1H" + text);
}

void TerminalFrontEnd::present(Machine& m) {
  if (!started_ || (!m.display_touched() && !picture_due_)) return;
  // Once a frame of the machine, or after 1/70 s where its frames stand; a look that
  // writes nothing does not count, so a change made just after it is shown at once.
  const int64_t now = mono_ns();
  if (m.frames() == presented_frame_ && now - last_present_ns_ < 1'000'000'000 / 70) return;
  // A text screen as it was at the last look, nothing of the terminal's changed either:
  // nothing to write, found without a walk over the cells (it sleeps in between).
  const Vga& vga = m.vga();
  const Look look{vga.changes, vga.mode_sets, vga.cursor_row, vga.cursor_col, vga.mode};
  if (on_screen_ && shown_valid_ && !size_changed && vga.mode == 0x03 && look == looked_ &&
      std::memcmp(looked_text_.data(), m.text_memory(), looked_text_.size()) == 0)
    return;
  const uint64_t written = bytes_written_;
  show(m);
  looked_ = look;
  std::memcpy(looked_text_.data(), m.text_memory(), looked_text_.size());
  if (bytes_written_ == written) return;
  last_present_ns_ = now;
  presented_frame_ = m.frames();
}

void TerminalFrontEnd::show(Machine& m) {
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

void TerminalFrontEnd::sleep(long long ns) {
  if (!started_ || input_closed_) return FrontEnd::sleep(ns);
  // A lone ESC becomes the Escape key once its time is up: the sleep ends then.
  if (decoder_.pending()) {
    const int64_t left = (TerminalKeyDecoder::ESC_TIMEOUT_MS + 1) * 1'000'000 - (mono_ns() - pending_since_ns_);
    ns = std::min<long long>(ns, std::max<long long>(left, 1'000'000));
  }
  pollfd input{in_fd_, POLLIN, 0};
  const timespec ts{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
  if (ppoll(&input, 1, &ts, nullptr) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)))
    input_closed_ = true;  // it would wake every sleep at once from now on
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
  const bool was_pending = decoder_.pending();
  std::vector<Key> keys = bytes.empty() ? decoder_.idle(now_ms) : decoder_.feed(bytes, now_ms);
  if (decoder_.pending() && (!was_pending || !bytes.empty())) pending_since_ns_ = mono_ns();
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
    presented_frame_ = ~uint64_t(0);
    leave_screen(&m);
    restore_terminal_now();
  }
  if (!reason.empty()) std::fprintf(stderr, "machine: %s\n", reason.c_str());
}
