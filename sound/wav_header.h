// RIFF WAVE inside a pack entry: the chunk records as they lie in the file, and the
// sound they describe. Only uncompressed PCM, 8 or 16 bits, mono or stereo, is played;
// it goes to the card as 8-bit unsigned mono.
#pragma once

#include <cstddef>
#include <cstdint>

struct RiffHeader {
  char riff[4];   // "RIFF"
  uint32_t size;  // not trusted: the entry's bytes in the file bound everything
  char wave[4];   // "WAVE"
};
static_assert(sizeof(RiffHeader) == 12);

struct ChunkHeader {
  char id[4];     // "fmt ", "data", "JUNK", "LIST", "cue ", "id3 "...
  uint32_t size;  // of the body; a body of odd size is followed by a pad byte
};
static_assert(sizeof(ChunkHeader) == 8);

struct WavFormat {
  uint16_t format_tag;  // 1: PCM
  uint16_t channels;
  uint32_t rate;        // samples per second, all 32 bits of it
  uint32_t byte_rate;
  uint16_t block_align;
  uint16_t bits_per_sample;
};
static_assert(sizeof(WavFormat) == 16 && offsetof(WavFormat, rate) == 4 && offsetof(WavFormat, bits_per_sample) == 14);

constexpr uint16_t WAV_FORMAT_PCM = 1;
constexpr uint16_t WAV_MAX_CHUNKS = 64;  // real files hold a handful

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
