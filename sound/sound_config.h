// The Sound Blaster's settings and the flag its interrupt handler raises: one static
// record for the whole run, filled once at start-up (setup_sound) and read by the
// playback engine at every access to the card.
#pragma once

#include <cstdint>

#include "platform/pc.h"

struct SoundConfig {
  uint16_t base_port = 0x220;  // the DSP's ports are base + 6, A, C and E
  int16_t irq = 5;             // its vector is irq + 8
  int16_t dma_channel = 1;     // an 8-bit channel of the first DMA controller, 0-3
  int16_t enabled = 0;         // 1: WAV entries are played
};

extern SoundConfig sound_config;
// Set to 1 by sound_isr at the end of each block; cleared by the playback before it
// starts the next one.
extern SharedWord block_done;

// The settings as they are before start-up (for a fresh run in the tests).
void reset_sound_config();
