// The LMP-to-PCX export: any bytes loaded as a pack, and its first LMP graphics
// exported to out.pcx (the name typed, a refusal dismissed by a key).
#include "pack/pack_state.h"
#include "editing/export_lmp_as_pcx.h"
#include "fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_enter_scratch_folder();
  fuzz_write_palette();
  fuzz_write_file("fuzz.pak", data, size);
  static FuzzKeys keys;
  fuzz_on_machine([](Machine& machine) {
    fuzz_open_pack();
    machine.set_front_end(&keys);
    uint16_t exported = 0;
    for (uint16_t i = 0; i < pack_state.count && exported < 3; ++i) {
      if (pack_state.types[i] != ET_LMP) continue;
      std::vector<Key> typed;
      // The third one typed as the pack itself, which must be refused.
      fuzz_type(typed, exported == 2 ? "FUZZ.PAK" : "out.pcx");
      typed.push_back(fuzz_key_space());
      keys.reset(typed);
      export_lmp_as_pcx(i);
      ++exported;
    }
    machine.set_front_end(nullptr);
  });
  return 0;
}
