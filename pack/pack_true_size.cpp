#include "pack/pack_state.h"

// 32-bit arithmetic that wraps like the original's, without signed overflow.
int32_t pack_true_size() {
  uint32_t size = sizeof(PackHeader) + uint32_t(pack_state.count) * sizeof(PackEntry);
  for (uint16_t i = 0; i < pack_state.count; ++i) size += uint32_t(pack_state.entries[i].file_len);
  return int32_t(size);
}
