// The model viewer: any bytes as the one .mdl entry of a pack, viewed with F5 twice, as
// a model and as skins, with keys typed at each wait that reach every kind of action
// (turns, the eye, moves, brightness, both flags, frame changes, skin steps) and end
// each view; a refused model takes the first of them as its key. When the keys are used
// up and the program waits, the input ends.
#include <vector>

#include "fuzz/one_entry.h"

namespace {

const Key MODEL_KEYS[] = {
    {0x32, 'm'}, {0x4D, 0},   {0x50, 0},   {0x49, 0},   {0x1E, 'a'}, {0x1E, 'a'}, {0x2C, 'z'}, {0x1F, 's'},
    {0x20, 'd'}, {0x30, 'b'}, {0x1A, '['}, {0x1B, ']'}, {0x3B, 0},   {0x3C, 0},   {0x4E, '+'}, {0x4A, '-'},
    {0x4E, '+'}, {0x01, 27},
};
const Key SKIN_KEYS[] = {{0x1F, 's'}, {0x0D, '+'}, {0x0D, '+'}, {0x0C, '-'}, {0x0B, '0'}};

void view_with(const Key* keys, size_t count) {
  FuzzTypist typist;  // outlives the machine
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
  const std::vector<uint8_t> pack = fuzz_pack_of("progs/fuzz.mdl", data, size);
  fuzz_write_file("fuzz.pak", pack.data(), pack.size());
  view_with(MODEL_KEYS, sizeof MODEL_KEYS / sizeof *MODEL_KEYS);
  view_with(SKIN_KEYS, sizeof SKIN_KEYS / sizeof *SKIN_KEYS);
  return 0;
}
