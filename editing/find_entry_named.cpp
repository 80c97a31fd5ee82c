#include "editing/editing.h"
#include "pack/pack_state.h"
#include "support/primitives.h"

// As engines look names up, case aside: the first entry of that name is the one served.
int16_t find_entry_named(const char* name) {
  const PackState& p = pack_state;
  for (uint16_t i = 0; i < p.count; ++i) {
    const PackEntry& e = p.entries[i];
    const uint16_t length = entry_name_length(e);
    uint16_t k = 0;
    while (k < length && name[k] != '\0' && upcase_letter(uint8_t(e.name[k])) == upcase_letter(uint8_t(name[k]))) ++k;
    if (k == length && name[k] == '\0') return int16_t(i);
  }
  return -1;
}
