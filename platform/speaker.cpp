/*
 * Mixes a square wave into the audio output through a callback registered at construction; a
 * change of tone first renders up to its own time, so earlier samples keep the earlier tone.
 */
#include "platform/speaker.h"

Speaker::Speaker(AudioOut& out) : out_(out) {
  out_.add_source([this](uint64_t first, size_t count, int32_t* mix) { this->mix(first, count, mix); });
}

void Speaker::sound(Ticks now, unsigned frequency_hz) {
  out_.render_until(now);
  frequency_hz_ = frequency_hz;
  started_ = now;
}

void Speaker::nosound(Ticks now) {
  out_.render_until(now);
  frequency_hz_ = 0;
}

void Speaker::mix(uint64_t first, size_t count, int32_t* out) const {
  if (frequency_hz_ == 0) return;
  for (size_t i = 0; i < count; ++i) {
    const Ticks t = AudioOut::sample_time(first + i);
    if (t < started_) continue;
    // Half periods since the tone started: even ones high, odd ones low.
    const uint64_t half = (t - started_) * 2 * frequency_hz_ / TICKS_PER_SECOND;
    // At 1000 Hz, 0.7 ms after the start gives half = 1, so the sample goes low.
    out[i] += (half & 1) ? -AMPLITUDE : AMPLITUDE;
  }
}
