#include "converter/morlisk.h"

ColourMap colour_map;

void make_colour_map(const uint8_t palette[768]) {
  // An entry is Quake's own when its top 6 bits are: ZEB's export writes the palette at
  // the DAC's precision (the low two bits cleared), and its indices come back unchanged.
  colour_map.active = false;
  for (uint16_t i = 0; i < 256; ++i) {
    const uint8_t* rgb = palette + 3 * i;
    const uint8_t* quake = QUAKE_PALETTE + 3 * i;
    colour_map.mapped[i] = (rgb[0] >> 2 != quake[0] >> 2) || (rgb[1] >> 2 != quake[1] >> 2) ||
                           (rgb[2] >> 2 != quake[2] >> 2);
    // Quake's own colour keeps its index, also where Quake's palette has it twice.
    colour_map.index[i] = colour_map.mapped[i] ? nearest_quake_colour(rgb[0], rgb[1], rgb[2]) : uint8_t(i);
    if (colour_map.mapped[i]) colour_map.active = true;
  }
}
