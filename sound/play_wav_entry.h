// Playing a WAV entry through the Sound Blaster straight out of the pack, until its
// end or a key. The key that stops it stays in the keyboard buffer for the browser.
#pragma once

#include <cstdint>

constexpr uint16_t PLAY_BLOCK_SIZE = 4096;

void play_wav_entry(uint16_t index);
