#include "converter/morlisk.h"
#include "formats/pcx.h"

void read_pcx_palette(CheckedFile& input, uint8_t palette[768]) {
  // The header's check leaves at least the 768 bytes of a palette after it.
  checked_seek(input, checked_length(input) - PCX_PALETTE_BYTES);
  for (uint16_t i = 0; i < PCX_PALETTE_BYTES; ++i) palette[i] = checked_read_byte(input);
}
