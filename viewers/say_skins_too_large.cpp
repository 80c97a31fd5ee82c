#include "dialog/text_screens.h"
#include "platform/pc.h"
#include "viewers/view_mdl.h"

void say_skins_too_large(const MdlHeader& header) {
  // The dialog stays in text mode: its one line replaces the question.
  open_dialog();
  cprintf("\r\n The skins are %ld x %ld pixels,\r\n larger than the screen's 320 x 200: they are not shown."
          "\r\n\r\n Press a key",
          long(header.skin_width), long(header.skin_height));
  discard_key();
}
