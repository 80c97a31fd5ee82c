#include "platform/frontends/sdl_audio.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "platform/frontends/sdl_calls.h"
#include "platform/machine.h"

namespace {

// Where no sound device exists, the ALSA library prints its own error lines on stderr
// while SDL looks for one (eight of them on a machine without a card). A missing
// device is no error of ours: those lines are silenced, and nothing else is said.
void quiet_alsa_library(const char*, int, const char*, int, const char*, ...) {}
void silence_alsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;  // no ALSA: nothing to silence
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(quiet_alsa_library);
  // The library stays loaded: SDL opens the same one and keeps the handler.
}

}  // namespace

SdlAudioSink::~SdlAudioSink() {
  if (device_) sdl.CloseAudioDevice(device_);
  if (subsystem_) sdl.QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioSink::open(Machine& machine) {
  if (!load_sdl()) return false;  // no SDL2: silent, as without a device
  silence_alsa();
  // Ctrl-C and other signals end the program as they do without sound (the terminal
  // has no window whose close they could become).
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem_ = true;
  SDL_AudioSpec want{}, have{};
  want.freq = int(AudioOut::RATE_HZ);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = PERIOD_SAMPLES;
  want.callback = &SdlAudioSink::callback;
  want.userdata = this;
  // SDL converts to the device's own rate and format.
  device_ = sdl.OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    sdl.QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  const size_t period = std::max<size_t>(have.samples, PERIOD_SAMPLES);
  cushion_ = period * CUSHION_PERIODS;
  // Latency stays bounded: past the cushion and a quarter second, the oldest go.
  limit_ = cushion_ + AudioOut::RATE_HZ / 4;
  size_t size = 1;
  while (size < limit_ + period * 4) size *= 2;
  ring_.assign(size, 0);
  mask_ = size - 1;
  machine.audio().add_sink([this](const int16_t* s, size_t n) { push(s, n); });
  sdl.PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioSink::push(const int16_t* samples, size_t count) {
  const uint64_t read = read_.load(std::memory_order_acquire);
  const uint64_t written = written_.load(std::memory_order_relaxed);
  const size_t room = ring_.size() - size_t(written - read);
  const size_t n = std::min(count, room);
  const size_t at = size_t(written & mask_);
  const size_t first = std::min(n, ring_.size() - at);
  std::copy(samples, samples + first, ring_.begin() + ptrdiff_t(at));
  std::copy(samples + first, samples + n, ring_.begin());
  written_.store(written + n, std::memory_order_release);
  // A device that stopped taking: what does not fit is lost, and the callback starts
  // again from the newest once it comes back.
  if (n < count) overflowed_.fetch_add(count - n, std::memory_order_relaxed);
}

// How fast the next `wanted` samples go through the ring (1: one ring sample each). The
// fill is smoothed, as it swings by a frame's samples and a period with every push and
// callback; the pace follows its distance from the cushion, and a slow trim learns the
// device's offset so that the fill comes back to the cushion itself.
double SdlAudioSink::pace(size_t fill, size_t wanted) {
  constexpr double SMOOTHING_SAMPLES = 16 * 1024;  // about 0.37 s
  constexpr double PROPORTIONAL = 0.1, TRIM_PER_PERIOD = 0.002;
  average_fill_ += (double(fill) - average_fill_) * std::min(1.0, double(wanted) / SMOOTHING_SAMPLES);
  const double error = (average_fill_ - double(cushion_)) / double(cushion_);
  trim_ = std::clamp(trim_ + TRIM_PER_PERIOD * error * double(wanted) / PERIOD_SAMPLES, -MAX_PACE_CHANGE,
                     MAX_PACE_CHANGE);
  return 1 + std::clamp(PROPORTIONAL * error + trim_, -MAX_PACE_CHANGE, MAX_PACE_CHANGE);
}

void SdlAudioSink::play(int16_t* out, size_t wanted) {
  const uint64_t written = written_.load(std::memory_order_acquire);
  uint64_t read = read_.load(std::memory_order_relaxed);
  size_t fill = size_t(written - read);
  const bool draining = draining_.load(std::memory_order_acquire);
  if (priming_ && (fill >= cushion_ || draining)) {
    priming_ = false;
    average_fill_ = double(fill);
    phase_ = 0;
  }
  if (priming_) {
    std::fill(out, out + wanted, int16_t(0));
    return;
  }
  if (fill > limit_) {
    skipped_.fetch_add(fill - cushion_, std::memory_order_relaxed);
    read = written - cushion_;
    fill = cushion_;
    average_fill_ = double(fill);
  }
  // Each output sample is the ring sample at its position: where the pace is not 1, one
  // is now and then left out or played twice.
  const uint64_t step = uint64_t(pace(fill, wanted) * 4294967296.0);
  uint64_t position = phase_;
  size_t n = 0;
  for (; n < wanted; ++n, position += step) {
    const uint64_t k = position >> 32;
    if (k >= fill) break;
    out[n] = ring_[size_t((read + k) & mask_)];
  }
  if (n < wanted) {  // ran dry: silence until the cushion is full again
    std::fill(out + n, out + wanted, int16_t(0));
    read = written;
    phase_ = 0;
    priming_ = true;
    if (!draining) underruns_.fetch_add(1, std::memory_order_relaxed);
  } else {
    read += position >> 32;
    phase_ = uint32_t(position);
  }
  read_.store(read, std::memory_order_release);
}

void SdlAudioSink::callback(void* self, uint8_t* stream, int length) {
  static_cast<SdlAudioSink*>(self)->play(reinterpret_cast<int16_t*>(stream), size_t(length) / 2);
}

void SdlAudioSink::drain(int max_ms) {
  if (!device_) return;
  // What is left plays even if it is less than a cushion.
  draining_.store(true, std::memory_order_release);
  for (int waited = 0; waited < max_ms; waited += 10) {
    if (read_.load(std::memory_order_acquire) == written_.load(std::memory_order_relaxed)) break;
    sdl.Delay(10);
  }
}
