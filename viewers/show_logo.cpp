#include "viewers/show_logo.h"

#include "platform/pc.h"
#include "support/primitives.h"
#include "viewers/pcx.h"
#include "support/primitives.h"
#include "viewers/wave.h"

void show_logo() {
  set_mode_13h();
  const FarPtr logo = farmalloc(FRAME_BYTES);
  build_wave_tables();
  load_pcx("needed\\zeblogo.pcx", 2);
  const FarPtr screen = MK_FP(GRAPHICS_SEGMENT, 0);
  // Without room for the undistorted copy there is nothing to animate: the picture
  // stays as drawn until the key.
  if (!is_null(logo)) copy_frame(screen, logo);
  drain_keyboard();
  while (!kbhit()) {
    wait_retrace();
    if (!is_null(logo)) wave_blit(logo, screen);
  }
  read_scan_code();
  if (!is_null(logo)) farfree(logo);
  set_text_mode();
}
