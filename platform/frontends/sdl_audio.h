// The machine's audio output through SDL audio, for the window and the terminal alike.
// SDL's audio is opened alone (the terminal has no window). The machine's thread writes
// its samples into a ring that the device's callback reads, neither ever waiting for the
// other: each side owns one position and only publishes it. Playing starts, and starts
// again after an underrun, only when a cushion of a few periods is there, so a stream
// rendered at the machine's frame rate never runs dry between two frames. The device's
// clock is not the machine's: the callback keeps the ring's fill near the cushion by
// playing a little faster or slower (a sample dropped or repeated now and then), so a
// device that runs a little fast or slow neither runs dry nor falls behind.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/frontends/window_and_speakers.h"

class Machine;

class SdlAudioSink : public HostSpeakers {
 public:
  static constexpr int PERIOD_SAMPLES = 1024;  // 23 ms at 44,100 Hz
  static constexpr int CUSHION_PERIODS = 3;
  // The most the pace moves from the machine's: 6 %, for a device whose clock is that
  // far off; a usual one needs a tenth of a percent or less.
  static constexpr double MAX_PACE_CHANGE = 0.06;

  SdlAudioSink() = default;
  ~SdlAudioSink() override;
  SdlAudioSink(const SdlAudioSink&) = delete;
  SdlAudioSink& operator=(const SdlAudioSink&) = delete;

  // Opens the default audio device and takes the machine's audio output. False where no
  // device exists: then nothing is said and the machine plays to nobody.
  bool open(Machine& machine);
  bool is_open() const { return device_ != 0; }
  // Lets what is queued play out, for at most `max_ms`, before the device closes.
  void drain(int max_ms) override;
  // Times the device found the ring empty while it played.
  uint64_t underruns() const { return underruns_.load(); }
  // Samples the machine gave while the ring was full (the device had stopped taking).
  uint64_t overflowed() const { return overflowed_.load(); }
  // Samples left out to keep the latency bounded after the device fell far behind.
  uint64_t skipped() const { return skipped_.load(); }

 private:
  static void callback(void* self, uint8_t* stream, int length);
  void push(const int16_t* samples, size_t count);
  void play(int16_t* out, size_t wanted);
  double pace(size_t fill, size_t wanted);

  uint32_t device_ = 0;
  bool subsystem_ = false;
  size_t cushion_ = 0, limit_ = 0;

  std::vector<int16_t> ring_;  // a power of two long
  size_t mask_ = 0;
  std::atomic<uint64_t> written_{0};  // stored by the machine's thread only
  std::atomic<uint64_t> read_{0};     // stored by the callback only
  std::atomic<bool> draining_{false};
  std::atomic<uint64_t> underruns_{0}, overflowed_{0}, skipped_{0};
  static_assert(std::atomic<uint64_t>::is_always_lock_free);

  // The callback's own.
  bool priming_ = true;
  double average_fill_ = 0;  // the fill, smoothed over a few tenths of a second
  double trim_ = 0;          // the pace change the device's clock needs, learned slowly
  uint32_t phase_ = 0;       // how far between two ring samples the next output lies
};
