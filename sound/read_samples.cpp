/*
 * Converts PCM frames from the handle's position to 8-bit unsigned mono: 8-bit mono goes straight
 * into the destination, other layouts pass through a stack buffer and mono_sample, and a short
 * read's tail is padded.
 */
#include <cstring>

#include "platform/pc.h"
#include "sound/wav_header.h"

namespace {

// One frame as an 8-bit unsigned sample: 16-bit samples are signed, 8-bit ones
// unsigned; stereo is the mean of its two channels.
uint8_t mono_sample(const uint8_t* frame, const WavSound& s) {
  if (s.bytes_per_sample == 1) {
    return s.channels == 1 ? frame[0] : uint8_t((frame[0] + frame[1]) / 2);
  }
  int32_t sum = int16_t(uint16_t(frame[0] | (frame[1] << 8)));
  if (s.channels == 2) sum = (sum + int16_t(uint16_t(frame[2] | (frame[3] << 8)))) / 2;
  // Moves the signed range up to 0-65535 and keeps the high byte: -32768 gives 0, 0 gives 128,
  // 32767 gives 255.
  return uint8_t((sum + 32768) >> 8);
}

}  // namespace

void read_samples(int16_t handle, uint8_t* destination, uint16_t count, const WavSound& sound) {
  const uint16_t frame_bytes = uint16_t(sound.channels * sound.bytes_per_sample);
  uint16_t done = 0;
  if (frame_bytes == 1) {
    const int32_t got = dos_read(handle, destination, count);
    done = got > 0 ? uint16_t(got) : 0;
  } else {
    uint8_t piece[4096];
    // Whole frames only, 2048 of two bytes or 1024 of four, so that no full read splits a frame.
    const uint16_t per_piece = uint16_t(sizeof piece / frame_bytes);
    while (done < count) {
      const uint16_t want = uint16_t(count - done < per_piece ? count - done : per_piece);
      const int32_t got = dos_read(handle, piece, uint16_t(want * frame_bytes));
      const uint16_t frames = got > 0 ? uint16_t(got / frame_bytes) : 0;
      for (uint16_t f = 0; f < frames; ++f) destination[done + f] = mono_sample(piece + f * frame_bytes, sound);
      done = uint16_t(done + frames);
      if (frames < want) break;
    }
  }
  // 0x80 is the midpoint of unsigned samples; zeros would be the lowest level.
  if (done < count) std::memset(destination + done, 0x80, count - done);
}
