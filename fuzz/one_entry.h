// The targets of the views that take one entry: the input as the one entry of a pack,
// under a name that gives it its type, viewed with F5 while keys are typed at each wait.
#pragma once

#include <cstring>
#include <vector>

#include "browser/view_entry.h"
#include "fuzz/fuzz_machine.h"
#include "pack/pack_state.h"
#include "platform/frontend.h"

// Types the next key whenever the program finds the keyboard empty.
struct FuzzTypist : FrontEnd {
  const Key* keys = nullptr;
  size_t count = 0, next = 0;
  void input_wanted(Machine& m) override {
    if (next < count) m.type_key(keys[next++]);
  }
  bool input_exhausted() const override { return next >= count; }
  long long exhausted_grace_ms() const override { return 0; }
};

inline void fuzz_put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Header, the entry, then the directory of its one entry named `name`.
inline std::vector<uint8_t> fuzz_pack_of(const char* name, const uint8_t* data, size_t size) {
  std::vector<uint8_t> pack{'P', 'A', 'C', 'K'};
  fuzz_put32(pack, uint32_t(12 + size));
  fuzz_put32(pack, 64);
  pack.insert(pack.end(), data, data + size);
  char field[56] = {};
  std::strncpy(field, name, sizeof field - 1);
  pack.insert(pack.end(), field, field + sizeof field);
  fuzz_put32(pack, 12);
  fuzz_put32(pack, uint32_t(size));
  return pack;
}

// The input as entry `name` viewed with F5, `keys` typed one at a time.
inline void fuzz_view_one_entry(const char* name, const uint8_t* data, size_t size, const Key* keys, size_t count) {
  fuzz_enter_scratch_folder();
  fuzz_write_palette();
  const std::vector<uint8_t> pack = fuzz_pack_of(name, data, size);
  fuzz_write_file("fuzz.pak", pack.data(), pack.size());
  FuzzTypist typist;  // outlives the machine
  typist.keys = keys;
  typist.count = count;
  fuzz_on_machine([&](Machine& m) {
    m.set_front_end(&typist);
    fuzz_open_pack();
    if (pack_state.count == 1) view_entry(0);
    if (pack_state.handle > 0) dos_close(pack_state.handle);
    m.set_front_end(nullptr);
  });
}

// Steps forward past the end, back past the start, and out: every picture of a short
// list drawn, both refusals of a step, the key that returns.
inline const Key FUZZ_STEP_KEYS[] = {{0x0D, '+'}, {0x4E, '+'}, {0x0D, '+'}, {0x0D, '+'}, {0x0C, '-'},
                                     {0x4A, '-'}, {0x0C, '-'}, {0x0C, '-'}, {0x39, ' '}};
