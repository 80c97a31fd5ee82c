/*
 * Puts one character at the cursor kept in the Vga, straight into 80x25 text memory of two-byte
 * cells, and stores the moved cursor back.
 */
#include "platform/teletype.h"

#include <cstring>

#include "platform/machine.h"

void scroll_up(Machine& m, int left, int top, int right, int bottom, uint8_t attribute) {
  uint8_t* text = m.text_memory();
  // Top row first: each row is copied up before the next step overwrites it.
  for (int row = top; row < bottom; ++row)
    std::memmove(text + (row * 80 + left) * 2, text + ((row + 1) * 80 + left) * 2, size_t(right - left + 1) * 2);
  for (int col = left; col <= right; ++col) {
    text[(bottom * 80 + col) * 2] = ' ';
    text[(bottom * 80 + col) * 2 + 1] = attribute;
  }
}

void teletype_output(Machine& m, uint8_t c) {
  Vga& vga = m.vga();
  if (vga.mode != 0x03) return;  // text only; the program prints nothing in graphics
  int row = vga.cursor_row, col = vga.cursor_col;
  switch (c) {
    case 0x07:
      break;  // the bell
    case 0x08:
      if (col > 0) --col;
      break;
    case 0x0A:
      ++row;
      break;
    case 0x0D:
      col = 0;
      break;
    default: {
      uint8_t* cell = m.text_memory() + (row * 80 + col) * 2;
      cell[0] = c;  // teletype keeps the cell's attribute
      // The wrap happens at once, so a character at row 24, column 79 scrolls the screen without
      // waiting for another.
      if (++col == 80) {
        col = 0;
        ++row;
      }
    }
  }
  if (row == 25) {
    scroll_up(m, 0, 0, 79, 24, 0x07);
    row = 24;
  }
  vga.cursor_row = uint8_t(row);
  vga.cursor_col = uint8_t(col);
}
