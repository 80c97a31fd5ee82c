// Helpers for the sound tests: a port recorder in place of the devices, and a fresh
// program state per case.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine.h"
#include "sound/sound_config.h"

// Answers the engine's ports in place of the devices and keeps every write in order.
class PortRecorder : public PortDevice {
 public:
  struct Write {
    uint16_t port;
    uint8_t value;
    bool interrupts = true;  // whether interrupts were enabled at the write
    bool operator==(const Write& o) const { return port == o.port && value == o.value; }
  };
  explicit PortRecorder(Machine& m) : m_(m) {
    m.ports().attach(0x00, 0x0F, this);
    for (uint16_t p : {0x81, 0x82, 0x83, 0x87}) m.ports().attach(p, p, this);
    m.ports().attach(0x20, 0x21, this);
    m.ports().attach(0x220, 0x22F, this);
  }
  uint8_t read_port(uint16_t port) override {
    if (port == 0x21) return mask;
    if (port == 0x22C) return 0x7F;  // never busy
    return 0xFF;
  }
  void write_port(uint16_t port, uint8_t value) override {
    if (port == 0x21) mask = value;
    writes.push_back({port, value, m_.interrupts_enabled()});
  }
  std::vector<Write> writes;
  uint8_t mask = 0xB8;

 private:
  Machine& m_;
};

inline std::string describe(const std::vector<PortRecorder::Write>& w) {
  std::string s;
  char b[16];
  for (const auto& x : w) {
    std::snprintf(b, sizeof b, "%03X<-%02X ", x.port, x.value);
    s += b;
  }
  return s;
}

#include <string>

#include "platform/cp437.h"
#include "platform/frontend.h"

// Types its keys one at a time, each when the program waits for one, and keeps the
// text screen as it was at each of those waits.
class TypingFrontEnd : public FrontEnd {
 public:
  explicit TypingFrontEnd(std::vector<Key> keys) : keys_(std::move(keys)) {}
  void input_wanted(Machine& m) override {
    screens.push_back(screen_text(m));
    if (next_ < keys_.size()) m.type_key(keys_[next_++]);
  }
  bool input_exhausted() const override { return next_ >= keys_.size(); }
  static std::string screen_text(Machine& m) {
    std::string out;
    for (int row = 0; row < 25; ++row) {
      std::string line;
      for (int col = 0; col < 80; ++col) line += char(m.text_memory()[(row * 80 + col) * 2]);
      line.erase(line.find_last_not_of(' ') + 1);
      out += cp437_to_utf8(line.data(), line.size(), true) + "\n";
    }
    return out;
  }
  std::vector<std::string> screens;
  size_t typed() const { return next_; }

 private:
  std::vector<Key> keys_;
  size_t next_ = 0;
};

inline Key char_key(char c) { return Key{0, uint8_t(c)}; }

#include <filesystem>

#include "pack/pack_state.h"
#include "sound/play_wav_entry.h"
#include "tests/browser/pack_fixture.h"

// A RIFF WAVE file: `before` chunks, "fmt ", `between` chunks, "data", `after` chunks.
struct WavSpec {
  uint16_t format_tag = 1, channels = 1, bits = 8;
  uint32_t rate = 11025;
  std::string samples;
  std::string before, between, after;
  const char* riff = "RIFF";
  const char* wave = "WAVE";
};

inline std::string wav_bytes(const WavSpec& w) {
  const uint16_t align = uint16_t(w.channels * w.bits / 8);
  const std::string fmt = le16(w.format_tag) + le16(w.channels) + le32(w.rate) + le32(w.rate * align) + le16(align) +
                          le16(w.bits);
  const std::string body = std::string(w.wave, 4) + w.before + riff_chunk("fmt ", fmt) + w.between +
                           riff_chunk("data", w.samples) + w.after;
  return std::string(w.riff, 4) + le32(uint32_t(body.size())) + body;
}

// Distinct neighbours and never the silent 128: a played stream shows every sample.
inline std::string ramp(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += char(1 + i % 126 + (i % 252 >= 126 ? 129 : 0));
  return s;
}

// Two sample streams alike; else where they part (without printing kilobytes).
inline testing::AssertionResult same_samples(const std::string& got, const std::string& want) {
  if (got == want) return testing::AssertionSuccess();
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return testing::AssertionFailure() << "got " << got.size() << " samples, want " << want.size() << "; they part at "
                                     << i;
}

// A machine with the card's default settings, a pack of `entries` loaded, sound
// enabled, and every sample of the audio output kept.
struct PlaybackFixture : ::testing::Test {
  TempDir dir;
  std::unique_ptr<Machine> machine;
  std::unique_ptr<MachineScope> scope;
  std::vector<int16_t> audio;
  FrontEnd keyboard;  // nobody types, but the keyboard stays (a long sound polls it)
  void load(const std::vector<FixtureEntry>& entries, MachineConfig config = {}) {
    scope.reset();
    machine.reset();
    machine = std::make_unique<Machine>(config);
    scope = std::make_unique<MachineScope>(*machine);
    machine->set_front_end(&keyboard);
    machine->audio().add_sink([this](const int16_t* p, size_t n) { audio.insert(audio.end(), p, p + n); });
    reset_program_state();
    reset_sound_config();
    sound_config.enabled = 1;
    write_file("pack.pak", pack_bytes(entries));
    ASSERT_EQ(load_pack("pack.pak").status, -1);
  }
  Machine& m() { return *machine; }
  uint64_t played() { return m().sound_blaster() ? m().sound_blaster()->samples_played() : 0; }
  // The audio output decoded back to 8-bit samples and the runs of equal ones merged:
  // a stream played whole and in order gives back exactly its samples.
  std::string played_samples(size_t from = 0) {
    m().audio().render_until(m().now());
    std::string out;
    int last = -1;
    for (size_t n = from; n < audio.size(); ++n) {
      const int b = audio[n] / 256 + 128;
      if (audio[n] == 0 || b == last) continue;
      out += char(b);
      last = b;
    }
    return out;
  }
  // The longest run of one output value inside the played stream (silence aside).
  size_t longest_run() {
    m().audio().render_until(m().now());
    size_t best = 0, run = 0;
    for (size_t n = 1; n < audio.size(); ++n) {
      run = audio[n] != 0 && audio[n] == audio[n - 1] ? run + 1 : 0;
      best = std::max(best, run + 1);
    }
    return best;
  }
};
