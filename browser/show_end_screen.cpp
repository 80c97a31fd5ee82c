#include "browser/show_end_screen.h"

#include "pack/pack_state.h"
#include "dialog/text_screens.h"
#include "platform/pc.h"
#include "support/primitives.h"
#include "support/resource_pack.h"

void show_end_screen() {
  dos_close(pack_state.handle);
  // Mode 3 clears the screen and brings back the ROM font and the normal cursor.
  set_text_mode();
  load_needed_file("needed\\zebend.bin", far_bytes(MK_FP(TEXT_SEGMENT, 0)), TEXT_SCREEN_BYTES);
  window(1, 1, 80, 25);
  gotoxy(1, 25);
}
