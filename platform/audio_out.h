// The machine's audio output: 16-bit mono samples at a fixed rate, rendered from the
// sound devices as machine time passes. Sinks take the samples: a capture file, or a
// bounded queue that the host's audio callback drains.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scheduler.h"

class AudioOut {
 public:
  static constexpr uint32_t RATE_HZ = 44100;
  using Sink = std::function<void(const int16_t* samples, size_t count)>;
  // A source adds its signal for the samples [first, first + count) into `mix`.
  using Source = std::function<void(uint64_t first, size_t count, int32_t* mix)>;

  void add_sink(Sink sink) { sinks_.push_back(std::move(sink)); }
  bool has_sinks() const { return !sinks_.empty(); }
  void add_source(Source source) { sources_.push_back(std::move(source)); }

  // Sample n sounds at sample_time(n), rounded down to the tick.
  static Ticks sample_time(uint64_t n) { return n * TICKS_PER_SECOND / RATE_HZ; }
  // How many samples sound before `t`: those n with sample_time(n) < t, so a change at
  // `t` reaches no sample whose time is already past.
  static uint64_t samples_before(Ticks t) {
    return (t / TICKS_PER_SECOND) * RATE_HZ + ((t % TICKS_PER_SECOND) * RATE_HZ + TICKS_PER_SECOND - 1) / TICKS_PER_SECOND;
  }

  // Renders every sample whose time lies before `now`.
  void render_until(Ticks now);
  uint64_t rendered() const { return next_sample_; }

 private:
  std::vector<Sink> sinks_;
  std::vector<Source> sources_;
  uint64_t next_sample_ = 0;
  std::vector<int32_t> mix_;
  std::vector<int16_t> out_;
};
