// F5: an entry shown in place by the viewer its type calls for (pictures, text images,
// models) or played (sounds), until a key is pressed.
#pragma once

#include <cstdint>

void view_entry(uint16_t index);
