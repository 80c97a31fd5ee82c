/*
 * Writes text and ANSI sequences to standard output while keeping its own count of the cursor's
 * column and row, since the terminal is never asked for them. Writing, wrapping and cursor moves
 * all update that one shared state, so other output to the terminal would put it out of step.
 */
#include "platform/crt.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/machine.h"

namespace {

struct CrtState {
  int x = 1, y = 1, max_y = 1;
  int fg = -1, bg = -1;
  bool colours_sent = false;
};
CrtState& crt() {
  static CrtState state;  // the host terminal is one for the whole process
  return state;
}

void out(const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fflush(stdout);
}

// The PC's colour numbers have blue in bit 0 and red in bit 2, ANSI's the other way round: PC blue
// 1 becomes 4.
const int ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void send_colours() {
  CrtState& c = crt();
  if (!crt_is_terminal() || (c.fg < 0 && c.bg < 0)) return;
  // The leading 0 resets everything, so both colours are sent again each time; one still at -1
  // stays the terminal's own.
  std::string s = "\033[0";
  // Colours 8-15 use the bright range: 12 gives 90 + ANSI[4] = 91.
  if (c.fg >= 0) s += ";" + std::to_string(c.fg < 8 ? 30 + ANSI[c.fg] : 90 + ANSI[c.fg - 8]);
  if (c.bg >= 0) s += ";" + std::to_string(40 + ANSI[c.bg & 7]);
  out(s + "m");
}

}  // namespace

bool crt_is_terminal() { return isatty(1); }

void crt_write(const char* text) {
  current_machine().activity();
  CrtState& c = crt();
  std::string s;
  for (const char* p = text; *p; ++p) {
    const auto b = static_cast<unsigned char>(*p);
    if (b == '\n') {
      s += "\r\n";
      c.x = 1;
      ++c.y;
    } else if (b == '\r') {
      s += '\r';
      c.x = 1;
    } else {
      append_utf8(s, CP437_GLYPHS[b]);
      if (++c.x > 80) {
        // The PC's screen wraps after column 80; a wider terminal would not.
        if (crt_is_terminal()) s += "\r\n";
        c.x = 1;
        ++c.y;
      }
    }
    if (c.y > c.max_y) c.max_y = c.y;
  }
  out(s);
}

void crt_text_color(int color) {
  crt().fg = color & 15;
  send_colours();
}

void crt_text_background(int color) {
  crt().bg = color & 7;
  send_colours();
}

int crt_wherex() { return crt().x; }
int crt_wherey() { return crt().y; }

void crt_gotoxy(int x, int y) {
  CrtState& c = crt();
  if (x < 1 || x > 80 || y < 1 || y > c.max_y) return;
  // The moves are relative because row 1 is wherever the program started, not the terminal's top
  // row.
  if (crt_is_terminal()) {
    std::string s;
    if (y < c.y) s += "\033[" + std::to_string(c.y - y) + "A";
    if (y > c.y) s += "\033[" + std::to_string(y - c.y) + "B";
    s += "\r";
    if (x > 1) s += "\033[" + std::to_string(x - 1) + "C";
    out(s);
  }
  c.x = x;
  c.y = y;
}

void crt_hide_cursor() {
  if (crt_is_terminal()) out("\033[?25l");
}

void crt_show_cursor() {
  if (crt_is_terminal()) out("\033[?25h");
}

void crt_reset() {
  if (crt_is_terminal()) out("\033[0m\033[?25h");
  crt() = CrtState{};
}
