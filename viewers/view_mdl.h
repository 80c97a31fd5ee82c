// The MDL model viewer: an entry's skins or the rotating, texture-mapped model.
#pragma once

#include <cstdint>

#include "viewers/mdl.h"

// The header check, the counts in the dialog and the choice of view.
void view_mdl(uint16_t index);
// The skins one at a time in mode 13h, stepped with + and -, left with 0 or Esc; skins
// larger than the screen reduced to fit. Both views take a header that passed
// check_model.
void view_skins(uint16_t index, const MdlHeader& header);
// One frame of the model, turned, moved and zoomed from the keyboard; the frames of a
// frame group are stepped through as frames.
void view_model(uint16_t index, const MdlHeader& header);
