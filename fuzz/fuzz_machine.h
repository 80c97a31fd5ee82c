// What every fuzz target shares: a scratch folder made the current one once, a fresh
// machine per input with nobody at its keyboard, and the input's bytes as a host file
// the program opens through DOS. A program call that ends the run (dos_exit, a wait
// for a key that never comes) ends that input, as it ends a real run.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "pack/pack_state.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "support/resource_pack.h"

// `parent`: where the folder is made (a target that writes much may want memory).
inline void fuzz_enter_scratch_folder(const char* parent = "/tmp") {
  static bool done = false;
  if (done) return;
  done = true;
  std::string pattern = std::string(parent) + "/zeb-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data()) || ::chdir(pattern.c_str()) != 0) std::abort();
}

inline void fuzz_write_file(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// The input's palette and other support files a target's code reads from needed\;
// written once per process.
inline void fuzz_write_palette() {
  static bool written = false;
  if (written) return;
  written = true;
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = uint8_t((i * 7 + i / 3) % 64);
  ::mkdir("needed", 0777);
  fuzz_write_file("needed/zeb.pal", palette, sizeof palette);
}

// Somebody at the keyboard who types the given keys, one each time the program finds
// the buffer empty, and then nothing: a program still waiting soon ends the input.
class FuzzKeys : public FrontEnd {
 public:
  void reset(std::vector<Key> keys) {
    keys_ = std::move(keys);
    next_ = 0;
  }
  void input_wanted(Machine& machine) override {
    if (next_ < keys_.size()) machine.type_key(keys_[next_++]);
  }
  bool input_exhausted() const override { return next_ >= keys_.size(); }
  long long exhausted_grace_ms() const override { return 100; }

 private:
  std::vector<Key> keys_;
  size_t next_ = 0;
};

inline Key fuzz_key_space() { return Key{0x39, ' '}; }
inline Key fuzz_key_enter() { return Key{0x1C, '\r'}; }
// A name typed and Enter.
inline void fuzz_type(std::vector<Key>& keys, const char* text) {
  for (const char* c = text; *c; ++c) keys.push_back(Key{0x1E, uint8_t(*c)});
  keys.push_back(fuzz_key_enter());
}

// Start-up on fuzz.pak, as the program's own: the program's state as at its start, the
// pack opened, its directory loaded and classified (a pack it refuses ends the input).
inline void fuzz_open_pack() {
  reset_pack_state();
  reset_resource_pack();
  // As typed only: the current directory never changes here, and the full path is
  // then asked for only by the one target that reaches the open-pack check.
  std::snprintf(pack_path, sizeof pack_path, "fuzz.pak");
  open_pack("fuzz.pak");
  load_pack_directory();
  classify_entries();
}

// Runs `body` on a fresh machine installed for the program's calls.
template <typename Body>
void fuzz_on_machine(Body body, MachineConfig config = {}) {
  Machine machine(std::move(config));
  MachineScope scope(machine);
  try {
    body(machine);
  } catch (const MachineExit&) {
  }
}
