// The PCX decoder that draws a support file onto the mode-13h screen.
#pragma once

#include <cstdint>

#include "formats/pcx.h"

// Draws the PCX support file `path` centred on the mode-13h screen and sets the DAC
// from its palette: palette_mode 2 at once, 1 faded in from black, else all black.
void load_pcx(const char* path, int16_t palette_mode);
