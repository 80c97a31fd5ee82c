#include "pack/pack_state.h"

// A name that fills its field has no terminator; its length is then the field's.
uint16_t entry_name_length(const PackEntry& entry) {
  uint16_t n = 0;
  while (n < ENTRY_NAME_BYTES && entry.name[n] != '\0') ++n;
  return n;
}
