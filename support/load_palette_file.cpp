#include "platform/pc.h"
#include "support/resource_pack.h"

// A palette found nowhere leaves the buffer zero: every colour black.
void load_palette_file(const char* name) {
  uint8_t palette[768] = {};
  load_needed_file(name, palette, sizeof palette);
  outp(0x3C8, 0);
  for (uint16_t i = 0; i < sizeof palette; ++i) outp(0x3C9, palette[i]);
}
