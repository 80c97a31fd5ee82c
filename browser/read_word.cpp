#include "browser/text_screens.h"
#include "platform/pc.h"
#include "support/primitives.h"

void read_word(char (&destination)[256]) {
  show_cursor();
  // A longer word is cut to the buffer: the rest of it is echoed but not stored.
  cread_word(destination, sizeof destination);
  hide_cursor();
}
