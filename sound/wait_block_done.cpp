#include "sound/sound_config.h"
#include "sound/sound_engine.h"

// A card on another IRQ than the configured one never interrupts: the wait has a bound.
uint16_t wait_block_done(uint32_t limit_ticks) {
  const uint32_t start = bios_timer_ticks();
  while (block_done != 1)
    if (bios_timer_ticks() - start > limit_ticks) return 0;
  return 1;
}
