#include "platform/pc.h"
#include "support/primitives.h"

void drain_keyboard() {
  // getch gives an extended key as 0 and then its scan code; kbhit sees the second half.
  while (kbhit()) getch();
}
