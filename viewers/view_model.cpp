#include "dialog/text_screens.h"
#include "platform/pc.h"
#include "support/primitives.h"
#include "support/resource_pack.h"
#include "viewers/model_view.h"
#include "viewers/view_mdl.h"

void view_model(uint16_t index, const MdlHeader& header) {
  // Every buffer is taken before the screen changes, so a shortage can still be told
  // in the dialog.
  if (!open_model_view(index, header)) {
    cputs("\r\n Not enough memory to show this model\r\n\r\n Press a key");
    discard_key();
    return;
  }
  set_mode_13h();
  fill_bytes(MK_FP(GRAPHICS_SEGMENT, 0), 0, FRAME_BYTES);
  load_palette_file("needed\\zeb.pal");
  // The keys poll the keyboard; nothing is drawn while none is pressed.
  load_model_frame();
  for (;;) {
    if (!kbhit()) continue;
    if (!model_view_key(uint8_t(read_scan_code()))) break;
  }
  set_text_mode();
  close_model_view();
}
