// The console library: text windows over video memory, after the DOS-era conio.
// "\r" goes to the window's first column, "\n" one row down in the same column, text
// wraps at the window's right edge, and the window scrolls up at its bottom row.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/format_text.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/teletype.h"

namespace {

Machine& console_machine() {
  Machine& m = current_machine();
  m.activity();
  m.touch_display();
  return m;
}

void console_put(Machine& m, uint8_t c) {
  Machine::Console& con = m.console;
  Vga& vga = m.vga();
  int x = vga.cursor_col + 1, y = vga.cursor_row + 1;  // 1-based screen position
  switch (c) {
    case '\a':
      break;
    case '\b':
      if (x > con.left) --x;
      break;
    case '\n':
      ++y;
      break;
    case '\r':
      x = con.left;
      break;
    default: {
      uint8_t* cell = m.text_memory() + ((y - 1) * 80 + (x - 1)) * 2;
      cell[0] = c;
      cell[1] = con.attribute;
      if (++x > con.right) {
        x = con.left;
        ++y;
      }
    }
  }
  if (y > con.bottom) {
    scroll_up(m, con.left - 1, con.top - 1, con.right - 1, con.bottom - 1, con.attribute);
    y = con.bottom;
  }
  vga.cursor_col = uint8_t(x - 1);
  vga.cursor_row = uint8_t(y - 1);
}

// A run of text as console_put puts each byte, the cursor and the window kept in locals
// and stored once: the copy loops rewrite a progress line for every block they copy.
// Printable bytes go into a row's cells as one run up to the window's right edge.
void console_write(Machine& m, const char* text, size_t n) {
  const Machine::Console& con = m.console;
  const int left = con.left, right = con.right, bottom = con.bottom;
  const uint8_t attribute = con.attribute;
  Vga& vga = m.vga();
  uint8_t* const memory = m.text_memory();
  int x = vga.cursor_col + 1, y = vga.cursor_row + 1;
  size_t i = 0;
  while (i < n) {
    const uint8_t c = uint8_t(text[i]);
    if (c == '\a' || c == '\b' || c == '\n' || c == '\r') {
      vga.cursor_col = uint8_t(x - 1);
      vga.cursor_row = uint8_t(y - 1);
      console_put(m, c);
      x = vga.cursor_col + 1;
      y = vga.cursor_row + 1;
      ++i;
      continue;
    }
    uint8_t* cell = memory + ((y - 1) * 80 + (x - 1)) * 2;
    const size_t room = x <= right ? size_t(right - x + 1) : 1;
    size_t run = 0;
    for (; run < room && i + run < n; ++run) {
      const uint8_t b = uint8_t(text[i + run]);
      if (b == '\a' || b == '\b' || b == '\n' || b == '\r') break;
      cell[2 * run] = b;
      cell[2 * run + 1] = attribute;
    }
    i += run;
    x += int(run);
    if (x > right) {
      x = left;
      if (++y > bottom) {
        scroll_up(m, left - 1, con.top - 1, right - 1, bottom - 1, attribute);
        y = bottom;
      }
    }
  }
  vga.cursor_col = uint8_t(x - 1);
  vga.cursor_row = uint8_t(y - 1);
}

// The cursor kept inside the window, as every console call leaves it.
void clamp_cursor(Machine& m) {
  Machine::Console& con = m.console;
  Vga& vga = m.vga();
  const int x = vga.cursor_col + 1, y = vga.cursor_row + 1;
  if (x < con.left || x > con.right || y < con.top || y > con.bottom) {
    vga.cursor_col = uint8_t(con.left - 1);
    vga.cursor_row = uint8_t(con.top - 1);
  }
}

// Backspace over an echoed character: the cell before the cursor in reading order,
// also across the window's right edge, blanked.
void console_erase(Machine& m) {
  const Machine::Console& con = m.console;
  Vga& vga = m.vga();
  int x = vga.cursor_col + 1, y = vga.cursor_row + 1;
  if (x > con.left) {
    --x;
  } else if (y > con.top) {
    x = con.right;
    --y;
  } else {
    return;
  }
  uint8_t* cell = m.text_memory() + ((y - 1) * 80 + (x - 1)) * 2;
  cell[0] = ' ';
  cell[1] = con.attribute;
  vga.cursor_col = uint8_t(x - 1);
  vga.cursor_row = uint8_t(y - 1);
}

}  // namespace

void window(int left, int top, int right, int bottom) {
  Machine& m = console_machine();
  if (left < 1 || top < 1 || right > 80 || bottom > 25 || left > right || top > bottom) return;
  m.console.left = left;
  m.console.top = top;
  m.console.right = right;
  m.console.bottom = bottom;
  m.vga().cursor_col = uint8_t(left - 1);
  m.vga().cursor_row = uint8_t(top - 1);
}

void gotoxy(int x, int y) {
  Machine& m = console_machine();
  const Machine::Console& con = m.console;
  const int sx = con.left + x - 1, sy = con.top + y - 1;
  if (x < 1 || y < 1 || sx > con.right || sy > con.bottom) return;
  m.vga().cursor_col = uint8_t(sx - 1);
  m.vga().cursor_row = uint8_t(sy - 1);
}

int wherex() {
  Machine& m = console_machine();
  clamp_cursor(m);
  return m.vga().cursor_col + 1 - m.console.left + 1;
}

int wherey() {
  Machine& m = console_machine();
  clamp_cursor(m);
  return m.vga().cursor_row + 1 - m.console.top + 1;
}

void clrscr() {
  Machine& m = console_machine();
  const Machine::Console& con = m.console;
  uint8_t* text = m.text_memory();
  for (int y = con.top; y <= con.bottom; ++y)
    for (int x = con.left; x <= con.right; ++x) {
      text[((y - 1) * 80 + x - 1) * 2] = ' ';
      text[((y - 1) * 80 + x - 1) * 2 + 1] = con.attribute;
    }
  m.vga().cursor_col = uint8_t(con.left - 1);
  m.vga().cursor_row = uint8_t(con.top - 1);
}

void clreol() {
  Machine& m = console_machine();
  clamp_cursor(m);
  const uint8_t attribute = m.console.attribute;
  const int y = m.vga().cursor_row, right = m.console.right;
  uint8_t* cell = m.text_memory() + (y * 80 + m.vga().cursor_col) * 2;
  // Whole cells at a time: the copy loops clear a progress line for every block.
  const uint8_t blank[2] = {' ', attribute};
  for (int x = m.vga().cursor_col; x <= right - 1; ++x, cell += 2) std::memcpy(cell, blank, 2);
}

void textcolor(int color) {
  Machine& m = console_machine();
  m.console.attribute = uint8_t((m.console.attribute & 0x70) | (color & 0x8F));
}

void textbackground(int color) {
  Machine& m = console_machine();
  m.console.attribute = uint8_t((m.console.attribute & 0x8F) | ((color & 0x07) << 4));
}

void textattr(int attribute) { console_machine().console.attribute = uint8_t(attribute); }

int putch(int c) {
  Machine& m = console_machine();
  clamp_cursor(m);
  console_put(m, uint8_t(c));
  return c & 0xFF;
}

int cputs(const char* text) {
  Machine& m = console_machine();
  clamp_cursor(m);
  const size_t n = std::strlen(text);
  console_write(m, text, n);
  return n ? uint8_t(text[n - 1]) : 0;
}

int cprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Kept between calls, so a line needs no allocation.
  static thread_local std::string text;
  const int n = format_text(text, format, args);
  va_end(args);
  Machine& m = console_machine();
  clamp_cursor(m);
  // Every byte goes out, a NUL from "%c" included.
  console_write(m, text.data(), size_t(n));
  return n;
}

int getch() {
  Machine& m = current_machine();
  m.activity();
  if (m.console.pending_scan >= 0) {
    const int scan = m.console.pending_scan;
    m.console.pending_scan = -1;
    return scan;
  }
  const Key k = m.read_key();
  if (k.character == 0 || (k.character == 0xE0 && k.scan != 0)) {
    m.console.pending_scan = k.scan;
    return 0;
  }
  return k.character;
}

int kbhit() {
  Machine& m = current_machine();
  m.activity();
  if (m.console.pending_scan >= 0) return 1;
  return m.key_available() ? 1 : 0;
}

namespace {

// A word ends at the first blank, tab or line end; a line only at Enter, its blanks
// after the first character kept.
int read_typed(char* destination, size_t capacity, bool line) {
  size_t length = 0;
  for (;;) {
    int c = getch();
    if (c == 0) {  // an extended key is no part of a word
      getch();
      continue;
    }
    if (c == 0x1B) {
      while (length > 0) destination[--length] = '\0';
      if (capacity > 0) destination[0] = '\0';
      return -1;
    }
    if (c == '\b') {
      if (length == 0) continue;  // never past the prompt
      // Zeroed, so that a buffer cleared before the prompt holds nothing after the word.
      destination[--length] = '\0';
      Machine& m = console_machine();
      clamp_cursor(m);
      console_erase(m);
      continue;
    }
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (blank && length == 0) continue;
    const bool ends = line ? c == '\r' || c == '\n' : blank;
    if (ends) {
      putch(c);  // echoed as typed; Enter comes out as a carriage return
      break;
    }
    if (c < 0x20 || c == 0x7F) continue;  // control codes are no part of a name
    if (length + 1 >= capacity) continue;  // full: what is shown is what is stored
    destination[length++] = char(c);
    putch(c);
  }
  // Blanks at a line's end are not seen, and no name ends in one.
  while (line && length > 0 && destination[length - 1] == ' ') destination[--length] = '\0';
  if (capacity > 0) destination[length] = '\0';
  return int(length);
}

}  // namespace

int cread_word(char* destination, size_t capacity) { return read_typed(destination, capacity, false); }
int cread_line(char* destination, size_t capacity) { return read_typed(destination, capacity, true); }
