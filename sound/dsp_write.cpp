#include "sound/sound_config.h"
#include "sound/sound_engine.h"

uint16_t dsp_write(uint8_t value) {
  const uint16_t status = uint16_t(sound_config.base_port + 0xC);
  if (inp(status) & 0x80) {
    // Nothing at the port reads FFh, busy for ever: the wait has a bound.
    const uint32_t start = bios_timer_ticks();
    while (inp(status) & 0x80)
      if (bios_timer_ticks() - start >= DSP_WRITE_LIMIT_TICKS) return 0;
  }
  outp(status, value);
  return 1;
}
