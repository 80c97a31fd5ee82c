// The pack information page: sizes, entry count, where the directory lies, and how
// many entries fall into six of the type classes.
#pragma once

#include <cstdint>

#include "pack/pack_state.h"

void show_pack_info();  // until a key is pressed
