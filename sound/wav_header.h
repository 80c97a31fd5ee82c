// RIFF WAVE inside a pack entry (formats/wav.h): the sound it describes. Only uncompressed PCM, 8 or 16 bits, mono or stereo, is played;
// it goes to the card as 8-bit unsigned mono.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/wav.h"

struct WavSound {
  int32_t data_pos;   // file position of the first sample
  uint32_t frames;    // whole sample frames in the data chunk, clamped to the entry's bytes in the file
  uint16_t channels;  // 1 or 2
  uint16_t bytes_per_sample;  // 1 or 2
  uint32_t rate;      // 1 or more
};

// Walks the entry's RIFF chunks for "fmt " and "data" (real files put JUNK, LIST or
// cue chunks before or between them); 1 with `sound` filled for a PCM sound the card
// can play, 0 for anything else.
uint16_t read_wav_header(int16_t handle, int32_t entry_pos, int32_t entry_len, WavSound* sound);
// Reads `count` frames (at most 4096) from the handle's position into `destination`
// as 8-bit unsigned mono. What a short read leaves out is silence.
void read_samples(int16_t handle, uint8_t* destination, uint16_t count, const WavSound& sound);
