// Sound card configuration at start-up: the settings from BLASTER, or from a dialog
// when it is not set; then the DSP's reset tells whether they answer.
#pragma once

#include <cstdint>

void setup_sound();
// 1 when BLASTER is set (sound_config then filled from it, enabled 1); 0 otherwise.
uint16_t read_blaster_variable();
// The dialog: 0 for "No Sound", else the port, IRQ and channel asked; the new enabled.
uint16_t ask_sound_card();
