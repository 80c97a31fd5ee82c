// Playing a WAV entry through the Sound Blaster until its end or a key.
#pragma once

#include <cstdint>

void play_wav_entry(uint16_t index);
