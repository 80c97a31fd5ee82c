#include "pack/pack_state.h"

// Compares with the entries' start positions: for a directory that does not overlap
// entry data this is the same as lying behind all of it. An empty entry that starts
// where the directory does ends there, so it lies before it (an import of an empty file
// puts one there).
int16_t directory_at_end() {
  const PackState& p = pack_state;
  if (p.header.dir_offset <= 0) return 0;
  for (uint16_t i = 0; i < p.count; ++i) {
    const PackEntry& e = p.entries[i];
    const bool before = e.file_pos < p.header.dir_offset || (e.file_pos == p.header.dir_offset && e.file_len == 0);
    if (!before) return 0;
  }
  return 1;
}
