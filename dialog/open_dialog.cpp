#include "dialog/text_screens.h"
#include "platform/pc.h"
#include "support/resource_pack.h"

void open_dialog() {
  window(2, 17, 79, 24);
  textcolor(15);
  textbackground(1);
  // The whole screen is replaced, list included; the browser repaints it afterwards.
  load_needed_file("needed\\small.bin", far_bytes(MK_FP(TEXT_SEGMENT, 0)), TEXT_SCREEN_BYTES);
}
