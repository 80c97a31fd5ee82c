// RIFF WAVE: "RIFF", a length, "WAVE", then chunks, each an id, a length and a body
// padded to an even length. The walk over the chunks, its start, its step and how many
// chunk heads it reads at most, is one rule for every reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/little_endian.h"

struct RiffHeader {
  char riff[4];   // "RIFF"
  LeUint32 size;  // not trusted: the entry's bytes bound everything
  char wave[4];   // "WAVE"
};
static_assert(sizeof(RiffHeader) == 12);

struct RiffChunk {
  char id[4];     // "fmt ", "data", "JUNK", "LIST", "cue ", "id3 "...
  LeUint32 size;  // of the body; a body of odd size is followed by a pad byte
};
static_assert(sizeof(RiffChunk) == 8);

// The 16 bytes of a PCM "fmt " chunk's body.
struct WavFormat {
  LeUint16 format_tag;  // 1: PCM
  LeUint16 channels;
  LeUint32 rate;        // samples per second, all 32 bits of it
  LeUint32 byte_rate;
  LeUint16 block_align;
  LeUint16 bits_per_sample;
};
static_assert(sizeof(WavFormat) == 16 && offsetof(WavFormat, rate) == 4 && offsetof(WavFormat, bits_per_sample) == 14);

constexpr uint16_t WAV_FORMAT_PCM = 1;

// The walk: the first chunk head at offset 12; a walk that has read this many heads
// without finding what it looks for gives up (real files hold a handful; a file of
// thousands of empty chunks must not stall a reader).
constexpr uint32_t WAV_FIRST_CHUNK = sizeof(RiffHeader);
constexpr uint32_t WAV_MOST_CHUNKS = 4096;
// The offset of the chunk after the one whose head lies at `at`.
constexpr uint64_t wav_next_chunk(uint64_t at, const RiffChunk& chunk) {
  const uint64_t size = uint32_t(chunk.size);
  return at + sizeof(RiffChunk) + size + (size & 1);
}
inline bool wav_chunk_is(const RiffChunk& chunk, const char (&id)[5]) { return std::memcmp(chunk.id, id, 4) == 0; }
inline bool wav_is_riff_wave(const RiffHeader& h) {
  return std::memcmp(h.riff, "RIFF", 4) == 0 && std::memcmp(h.wave, "WAVE", 4) == 0;
}
