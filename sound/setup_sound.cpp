#include "sound/setup_sound.h"

#include "dialog/text_screens.h"
#include "platform/pc.h"
#include "sound/sound_config.h"
#include "sound/sound_engine.h"

namespace {

// The engine serves IRQ 0-7 (the first interrupt controller) and the 8-bit channels
// 0-3; other settings would take a BIOS vector or a channel that is not there, so
// sound is turned off with one line that names the setting (on a line of its own:
// the dialog leaves the cursor after its last prompt).
void refuse_settings_not_served() {
  if (sound_config.enabled != 1) return;
  const bool irq_ok = sound_config.irq >= 0 && sound_config.irq <= 7;
  const bool dma_ok = sound_config.dma_channel >= 0 && sound_config.dma_channel <= 3;
  if (irq_ok && dma_ok) return;
  if (!irq_ok && !dma_ok)
    dos_printf("\nSound Blaster IRQ %d and DMA channel %d are not served (IRQ 0-7, DMA 0-3): sound disabled.",
               sound_config.irq, sound_config.dma_channel);
  else if (!irq_ok)
    dos_printf("\nSound Blaster IRQ %d is not served (IRQ 0-7 only): sound disabled.", sound_config.irq);
  else
    dos_printf("\nSound Blaster DMA channel %d is not served (DMA 0-3 only): sound disabled.", sound_config.dma_channel);
  sound_config.enabled = 0;
}

}  // namespace

void setup_sound() {
  if (!read_blaster_variable()) ask_sound_card();
  refuse_settings_not_served();
  dos_printf("\nSound Blaster ");
  dos_printf(sound_config.enabled == 1 ? "enabled\n" : "disabled\n");
  // Made whatever enabled is: after "No Sound" at the initial port. The result never
  // changes enabled.
  if (dsp_reset() == 1) {
    dos_printf("Sound Blaster reset successful\n");
  } else {
    dos_printf("Sound Blaster reset failed! Your settings may be wrong.\n");
    discard_key();
  }
}
