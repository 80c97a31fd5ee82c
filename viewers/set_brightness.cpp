#include "support/primitives.h"
#include "support/resource_pack.h"
#include "viewers/model_view.h"

void set_brightness(int16_t percent) {
  uint8_t palette[PALETTE_BYTES] = {};
  load_needed_file("needed\\zeb.pal", palette, sizeof palette);
  const double factor = percent / 100.0;
  for (uint8_t& c : palette) {
    // The low 8 bits of the truncated product: a negative one comes out above 63 and
    // so ends at 63, like every product above the DAC's range.
    const uint8_t scaled = uint8_t(int32_t(c * factor));
    c = scaled > 63 ? 63 : scaled;
  }
  set_palette(palette);
}
