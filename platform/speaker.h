// The PC speaker: a square wave at the frequency of sound(), silent after nosound(),
// mixed into the machine's audio output.
#pragma once

#include <cstdint>

#include "platform/audio_out.h"
#include "platform/scheduler.h"

// The PC speaker: a square wave at the frequency of sound(), silent after nosound().
class Speaker {
 public:
  static constexpr int16_t AMPLITUDE = 8000;
  explicit Speaker(AudioOut& out);
  void sound(Ticks now, unsigned frequency_hz);
  void nosound(Ticks now);
  unsigned frequency() const { return frequency_hz_; }

 private:
  void mix(uint64_t first, size_t count, int32_t* out) const;
  AudioOut& out_;
  unsigned frequency_hz_ = 0;
  Ticks started_ = 0;
};
