#include "dialog/text_screens.h"
#include "pack/pack_state.h"
#include "platform/pc.h"
#include "support/primitives.h"

uint8_t wait_yes_no() {
  for (;;) {
    const int c = getch();
    if (c == 0) {
      // The scan code of an extended key is no answer, even where it reads as a
      // letter (Alt+2 gives 79h, y).
      getch();
      continue;
    }
    const uint8_t answer = upcase_letter(uint8_t(c));
    if (answer == 'Y' || answer == 'N') return answer;
  }
}
