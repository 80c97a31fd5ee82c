#include "dialog/text_screens.h"
#include "platform/pc.h"
#include "support/primitives.h"

uint16_t read_word(char (&destination)[256]) {
  show_cursor();
  // A longer word is cut to the buffer: the keys beyond it are not taken.
  // A whole line: names and paths may hold blanks.
  const int length = cread_line(destination, sizeof destination);
  hide_cursor();
  return length < 0 ? 0 : 1;
}
