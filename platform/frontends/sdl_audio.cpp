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
  ring_.assign(limit_ + period * 2, 0);
  machine.audio().add_sink([this](const int16_t* s, size_t n) { push(s, n); });
  sdl.PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioSink::push(const int16_t* samples, size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < count; ++i) {
    ring_[(head_ + size_) % ring_.size()] = samples[i];
    if (size_ < ring_.size()) ++size_;
    else head_ = (head_ + 1) % ring_.size();
  }
  if (size_ > limit_) {
    head_ = (head_ + size_ - cushion_) % ring_.size();
    size_ = cushion_;
  }
}

void SdlAudioSink::callback(void* self, uint8_t* stream, int length) {
  auto* sink = static_cast<SdlAudioSink*>(self);
  auto* out = reinterpret_cast<int16_t*>(stream);
  const size_t wanted = size_t(length) / 2;
  size_t n = 0;
  {
    std::lock_guard<std::mutex> lock(sink->mutex_);
    if (sink->priming_ && sink->size_ >= sink->cushion_) sink->priming_ = false;
    if (!sink->priming_) {
      n = std::min(wanted, sink->size_);
      for (size_t i = 0; i < n; ++i) out[i] = sink->ring_[(sink->head_ + i) % sink->ring_.size()];
      sink->head_ = (sink->head_ + n) % sink->ring_.size();
      sink->size_ -= n;
      if (n < wanted) {  // ran dry: silence until the cushion is full again
        sink->priming_ = true;
        ++sink->underruns_;
      }
    }
  }
  std::fill(out + n, out + wanted, int16_t(0));
}

void SdlAudioSink::drain(int max_ms) {
  if (!device_) return;
  {
    // What is left plays even if it is less than a cushion.
    std::lock_guard<std::mutex> lock(mutex_);
    priming_ = false;
  }
  for (int waited = 0; waited < max_ms; waited += 10) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (size_ == 0) break;
    }
    sdl.Delay(10);
  }
}

uint64_t SdlAudioSink::underruns() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return underruns_;
}
