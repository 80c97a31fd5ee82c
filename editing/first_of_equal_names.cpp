#include <algorithm>
#include <cstring>

#include "editing/editing.h"
#include "pack/pack_state.h"
#include "support/primitives.h"

namespace {

// The bytes compared: the whole name, or its directories up to the last separator.
uint16_t compared_length(const PackEntry& e, uint16_t part) {
  const uint16_t length = entry_name_length(e);
  if (part == WHOLE_NAME_ANY_CASE) return length;
  uint16_t end = 0;
  for (uint16_t i = 0; i < length; ++i)
    if (e.name[i] == '/' || e.name[i] == '\\') end = uint16_t(i + 1);
  return end;
}

// The compared length of each entry, worked out once for the sort.
uint16_t lengths[MAX_ENTRIES];

// <0, 0 or >0 as entry a's part sorts before, with or after entry b's.
int compare_parts(uint16_t a, uint16_t b, uint16_t part) {
  const PackEntry& x = pack_state.entries[a];
  const PackEntry& y = pack_state.entries[b];
  const uint16_t lx = lengths[a], ly = lengths[b];
  for (uint16_t k = 0; k < lx && k < ly; ++k) {
    uint8_t cx = uint8_t(x.name[k]), cy = uint8_t(y.name[k]);
    if (part == WHOLE_NAME_ANY_CASE) {
      cx = upcase_letter(cx);
      cy = upcase_letter(cy);
    }
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  return int(lx) - int(ly);
}

}  // namespace

// Sorted once, in place of a look-up per entry over all the others.
void first_of_equal_names(uint16_t part, uint16_t* first) {
  static uint16_t order[MAX_ENTRIES];
  const uint16_t count = pack_state.count <= MAX_ENTRIES ? pack_state.count : MAX_ENTRIES;
  for (uint16_t i = 0; i < count; ++i) {
    order[i] = i;
    lengths[i] = compared_length(pack_state.entries[i], part);
  }
  std::sort(order, order + count, [part](uint16_t a, uint16_t b) {
    const int c = compare_parts(a, b, part);
    return c != 0 ? c < 0 : a < b;
  });
  for (uint16_t k = 0; k < count; ++k)
    first[order[k]] = k > 0 && compare_parts(order[k - 1], order[k], part) == 0 ? first[order[k - 1]] : order[k];
}
