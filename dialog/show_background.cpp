#include "dialog/text_screens.h"
#include "platform/pc.h"
#include "support/resource_pack.h"

void show_background() {
  window(1, 1, 80, 25);
  // The BIOS takes the font from conventional memory at ES:BP. Without the file (or
  // without room for it) the character set in the VGA stays as it is, so the text
  // remains readable.
  const FarPtr font = farmalloc(FONT_BYTES);
  if (!is_null(font)) {
    if (load_needed_file("needed\\zeb.fnt", far_bytes(font), FONT_BYTES)) {
      REGS r{};
      SREGS s{};
      r.x.ax = 0x1100;
      r.h.bh = 16;      // bytes per character
      r.h.bl = 0;       // character-generator block 0
      r.x.cx = 256;     // all characters
      r.x.dx = 0;       // from code 0
      r.x.bp = font.off;
      s.es = font.seg;
      int86x(0x10, &r, &r, &s);
    }
    farfree(font);
  }
  load_needed_file("needed\\zeb.bin", far_bytes(MK_FP(TEXT_SEGMENT, 0)), TEXT_SCREEN_BYTES);
  textbackground(1);
  textcolor(15);
}
