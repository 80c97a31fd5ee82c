/*
 * Renders in chunks up to a given time: sources add into a zeroed 32-bit mix, which is clamped to
 * 16 bits for the sinks.
 */
#include "platform/audio_out.h"

#include <algorithm>

void AudioOut::render_until(Ticks now) {
  const uint64_t end = samples_before(now);
  if (end <= next_sample_) return;
  // Without sinks the position still advances, and no source is called.
  if (sinks_.empty()) {
    next_sample_ = end;
    return;
  }
  constexpr size_t CHUNK = 4096;
  while (next_sample_ < end) {
    const size_t count = size_t(std::min<uint64_t>(CHUNK, end - next_sample_));
    mix_.assign(count, 0);
    for (auto& source : sources_) source(next_sample_, count, mix_.data());
    out_.resize(count);
    for (size_t i = 0; i < count; ++i) out_[i] = int16_t(std::clamp<int32_t>(mix_[i], -32768, 32767));
    for (auto& sink : sinks_) sink(out_.data(), count);
    next_sample_ += count;
  }
}
