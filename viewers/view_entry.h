// Viewing an entry in place: the viewer its type calls for, until a key is pressed.
#pragma once

#include <cstdint>

void view_entry(uint16_t index);
