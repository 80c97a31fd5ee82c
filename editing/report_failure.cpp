/*
 * Prints a failure message and holds it until a key is pressed.
 */
#include "dialog/text_screens.h"
#include "editing/editing.h"
#include "platform/pc.h"

void discard_waiting_keys() {
  while (kbhit()) getch();
}

void report_failure(const char* what, const char* file, const char* outcome) {
  cputs("\r\n  ");
  cputs(what);
  cputs(" ");
  cputs(file);
  cputs("\r\n  ");
  cputs(outcome);
  cputs("\r\n\r\n  Press a key");
  // Keys typed ahead would dismiss the message unread.
  discard_waiting_keys();
  discard_key();
}
