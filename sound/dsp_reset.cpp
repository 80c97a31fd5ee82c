#include "sound/sound_config.h"
#include "sound/sound_engine.h"

// The two 10 ms waits give the DSP its time; there is no second attempt.
uint16_t dsp_reset() {
  const uint16_t base = sound_config.base_port;
  outp(uint16_t(base + 0x6), 1);
  delay(10);
  outp(uint16_t(base + 0x6), 0);
  delay(10);
  if ((inp(uint16_t(base + 0xE)) & 0x80) && inp(uint16_t(base + 0xA)) == 0xAA) return 1;
  return 0;
}
