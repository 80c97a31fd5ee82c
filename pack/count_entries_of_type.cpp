/*
 * Scans the used part of pack_state.types, which must already hold classify_entries' results.
 */
#include "pack/pack_state.h"

uint16_t count_entries_of_type(EntryType code) {
  uint16_t n = 0;
  const uint16_t count = pack_state.count <= MAX_ENTRIES ? pack_state.count : MAX_ENTRIES;
  for (uint16_t i = 0; i < count; ++i)
    if (pack_state.types[i] == code) ++n;
  return n;
}
