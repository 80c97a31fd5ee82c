#include "support/primitives.h"

namespace {
void set_video_mode(uint8_t mode) {
  REGS r{};
  r.h.ah = 0x00;
  r.h.al = mode;
  int86(0x10, &r, &r);
}
}  // namespace

// 320x200 in 256 colours; the BIOS clears the frame.
void set_mode_13h() { set_video_mode(0x13); }

// 80x25 colour text; the mode set also brings back the ROM character set.
void set_text_mode() { set_video_mode(0x03); }
