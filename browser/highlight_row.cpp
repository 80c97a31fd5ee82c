#include "browser/browse.h"
#include "platform/pc.h"
#include "support/primitives.h"

void highlight_row(uint16_t row) {
  if (row >= 25) return;
  // The attribute bytes only: the characters of the row stay as they are.
  for (uint16_t column = 0; column < 80; ++column)
    fill_bytes(MK_FP(TEXT_SEGMENT, uint16_t(row * 160 + column * 2 + 1)), SELECTED_ATTRIBUTE, 1);
}
