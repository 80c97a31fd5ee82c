// The machine's audio output through SDL audio, for the window and the terminal alike.
// SDL's audio is opened alone (the terminal has no window). The device's callback plays
// from a bounded queue with a cushion of a few periods: playing starts, and starts
// again after an underrun, only when the cushion is full, so a sample stream rendered
// at the machine's frame rate never runs dry between two frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/frontends/window_and_speakers.h"

class Machine;

class SdlAudioSink : public HostSpeakers {
 public:
  static constexpr int PERIOD_SAMPLES = 1024;  // 23 ms at 44,100 Hz
  static constexpr int CUSHION_PERIODS = 3;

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
  uint64_t underruns() const;

 private:
  static void callback(void* self, uint8_t* stream, int length);
  void push(const int16_t* samples, size_t count);

  uint32_t device_ = 0;
  bool subsystem_ = false;
  size_t cushion_ = 0, limit_ = 0;

  mutable std::mutex mutex_;
  std::vector<int16_t> ring_;
  size_t head_ = 0, size_ = 0;
  bool priming_ = true;
  uint64_t underruns_ = 0;
};
