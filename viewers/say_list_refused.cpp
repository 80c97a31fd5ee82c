/*
 * Prints a refusal whose line is itself the format for its two figures, so it must not be 0.
 */
#include "dialog/text_screens.h"
#include "platform/pc.h"
#include "viewers/picture_list.h"

void say_list_refused(const ListRefusal& refusal) {
  open_dialog();
  cputs("\r\n ");
  cprintf(refusal.line, refusal.a, refusal.b);
  cputs("\r\n\r\n Press a key");
  discard_key();
}
