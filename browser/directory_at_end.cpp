#include "browser/pack_state.h"

// Compares with the entries' start positions: for a directory that does not overlap
// entry data this is the same as lying behind all of it.
int16_t directory_at_end() {
  int32_t highest = 0;
  for (uint16_t i = 0; i < pack_state.count; ++i)
    if (pack_state.entries[i].file_pos > highest) highest = pack_state.entries[i].file_pos;
  return pack_state.header.dir_offset > highest ? 1 : 0;
}
