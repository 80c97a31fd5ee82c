// A tiny program on the machine: echoes keys into a window, draws a picture in mode
// 13h on F5, beeps on F1 and ends on Escape. The scripted-run tests drive it.
#include "platform/frontends/run_program.h"
#include "support/primitives.h"

namespace {

void usage() { dos_printf("usage: machine_demo [exit status]\n"); }

int demo_main(int argc, char** argv) {
  dos_printf("machine demo\n");
  set_text_mode();
  window(2, 2, 40, 10);
  textattr(0x1F);
  clrscr();
  cprintf("keys:\r\n");
  for (;;) {
    while (!kbhit()) {
    }
    const int c = getch();
    if (c == 0x1B) break;
    if (c != 0) {
      cprintf("%c", c);
      continue;
    }
    const int scan = getch();
    if (scan == 0x3F) {  // F5: a picture until a key
      set_mode_13h();
      for (uint16_t y = 0; y < 200; ++y)
        for (uint16_t x = 0; x < 320; ++x) put_pixel(x, y, uint8_t(x ^ y), MK_FP(0xA000, 0));
      getch();
      set_text_mode();
      window(2, 2, 40, 10);
      textattr(0x1F);
    } else if (scan == 0x3B) {
      beep(600, 200);
    } else {
      cprintf("[%02X]", scan);
    }
  }
  return argc > 1 ? argv[1][0] - '0' : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const ProgramInfo demo{"machine_demo", "1.0", usage, demo_main};
  return run_program(argc, argv, demo);
}
