#include "dialog/text_screens.h"
#include "platform/pc.h"
#include "support/resource_pack.h"

void show_help() {
  load_needed_file("needed\\zebhelp.bin", far_bytes(MK_FP(TEXT_SEGMENT, 0)), TEXT_SCREEN_BYTES);
  // Keys typed while the screen appears (the F10 repeating, say) must not close it.
  delay(400);
  while (kbhit()) getch();
  discard_key();
}
