// BIOS teletype output (INT 10h function 0Eh): the whole screen, the cursor moves
// on, line feed scrolls at the bottom. DOS standard output ends here once the
// program has taken over the display.
#pragma once

#include <cstdint>

class Machine;
void teletype_output(Machine& machine, uint8_t character);
// Scrolls the rectangle (0-based, inclusive) up one row, the new row blank in `attribute`.
void scroll_up(Machine& machine, int left, int top, int right, int bottom, uint8_t attribute);
