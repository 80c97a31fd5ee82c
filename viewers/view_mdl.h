// The MDL model viewer: an entry's skins or the rotating, texture-mapped model.
#pragma once

#include <cstdint>

void view_mdl(uint16_t index);
