// F5: an entry shown in place by the viewer its type calls for (pictures, colour tables,
// text images, models, sprites, WAD files, maps' textures) or played (sounds), until a
// key is pressed.
#pragma once

#include <cstdint>

void view_entry(uint16_t index);
