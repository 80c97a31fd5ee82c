// The model viewer: any bytes as the one .mdl entry of a pack, viewed with F5 twice, as
// a model and as skins, with keys typed at each wait that reach every kind of action
// (turns, the eye, moves, brightness, both flags, frame changes, skin steps) and end
// each view; a refused model takes the first of them as its key. When the keys are used
// up and the program waits, the input ends.
#include <cstring>
#include <vector>

#include "pack/pack_state.h"
#include "fuzz/fuzz_machine.h"
#include "platform/frontend.h"
#include "browser/view_entry.h"

namespace {

const Key MODEL_KEYS[] = {
    {0x32, 'm'}, {0x4D, 0},   {0x50, 0},   {0x49, 0},   {0x1E, 'a'}, {0x1E, 'a'}, {0x2C, 'z'}, {0x1F, 's'},
    {0x20, 'd'}, {0x30, 'b'}, {0x1A, '['}, {0x1B, ']'}, {0x3B, 0},   {0x3C, 0},   {0x4E, '+'}, {0x4A, '-'},
    {0x4E, '+'}, {0x01, 27},
};
const Key SKIN_KEYS[] = {{0x1F, 's'}, {0x0D, '+'}, {0x0D, '+'}, {0x0C, '-'}, {0x0B, '0'}};

// Types the next key whenever the program finds the keyboard empty.
struct Typist : FrontEnd {
  const Key* keys = nullptr;
  size_t count = 0, next = 0;
  void input_wanted(Machine& m) override {
    if (next < count) m.type_key(keys[next++]);
  }
  bool input_exhausted() const override { return next >= count; }
  long long exhausted_grace_ms() const override { return 0; }
};

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Header, the model, then the directory of its one entry.
std::vector<uint8_t> pack_of(const uint8_t* data, size_t size) {
  std::vector<uint8_t> pack{'P', 'A', 'C', 'K'};
  put32(pack, uint32_t(12 + size));
  put32(pack, 64);
  pack.insert(pack.end(), data, data + size);
  char name[56] = "progs/fuzz.mdl";
  pack.insert(pack.end(), name, name + sizeof name);
  put32(pack, 12);
  put32(pack, uint32_t(size));
  return pack;
}

void view_with(const Key* keys, size_t count) {
  Typist typist;  // outlives the machine
  typist.keys = keys;
  typist.count = count;
  fuzz_on_machine([&](Machine& m) {
    m.set_front_end(&typist);
    fuzz_open_pack();
    if (pack_state.count == 1 && pack_state.types[0] == ET_MDL) view_entry(0);
    if (pack_state.handle > 0) dos_close(pack_state.handle);
    m.set_front_end(nullptr);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_enter_scratch_folder();
  const std::vector<uint8_t> pack = pack_of(data, size);
  fuzz_write_file("fuzz.pak", pack.data(), pack.size());
  view_with(MODEL_KEYS, sizeof MODEL_KEYS / sizeof *MODEL_KEYS);
  view_with(SKIN_KEYS, sizeof SKIN_KEYS / sizeof *SKIN_KEYS);
  return 0;
}
