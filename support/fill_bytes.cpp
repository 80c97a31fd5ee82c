#include <cstring>

#include "support/primitives.h"

void fill_bytes(FarPtr destination, uint8_t value, uint16_t count) {
  uint8_t* p = far_bytes(destination);
  // count / 4 stores of four bytes, then the rest one by one.
  const uint32_t word = value * 0x01010101u;
  const uint16_t words = count / 4;
  for (uint16_t i = 0; i < words; ++i) std::memcpy(p + i * 4u, &word, 4);
  for (uint16_t i = uint16_t(words * 4); i < count; ++i) p[i] = value;
}
