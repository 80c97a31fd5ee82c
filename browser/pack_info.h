// The pack information page: sizes, entry count, where the directory lies, and how
// many entries fall into six of the type classes.
#pragma once

#include <cstdint>

#include "browser/pack_state.h"

void show_pack_info();  // until a key is pressed
// How many of the used entries have type `code`.
uint16_t count_entries_of_type(EntryType code);
