// The LMP and text-image viewers (the colour tables among the LMP graphics): any bytes
// loaded as a pack, and its first LMP graphics and text images viewed (each dismissed by a key).
#include "pack/pack_state.h"
#include "fuzz/fuzz_machine.h"
#include "browser/view_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_enter_scratch_folder();
  fuzz_write_palette();
  fuzz_write_file("fuzz.pak", data, size);
  static FuzzKeys keys;
  fuzz_on_machine([](Machine& machine) {
    fuzz_open_pack();
    keys.reset(std::vector<Key>(8, fuzz_key_space()));
    machine.set_front_end(&keys);
    uint16_t viewed = 0;
    for (uint16_t i = 0; i < pack_state.count && viewed < 8; ++i) {
      if (pack_state.types[i] != ET_LMP && pack_state.types[i] != ET_BIN) continue;
      view_entry(i);
      ++viewed;
    }
    machine.set_front_end(nullptr);
  });
  return 0;
}
