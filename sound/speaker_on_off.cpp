/*
 * Switches the speaker with one DSP command byte and passes on dsp_write's result.
 */
#include "sound/sound_engine.h"

uint16_t speaker_on() { return dsp_write(0xD1); }
uint16_t speaker_off() { return dsp_write(0xD3); }
