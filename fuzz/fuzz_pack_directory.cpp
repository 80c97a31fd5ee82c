// The pack directory: load and classify any bytes as a pack, then draw the browser's
// list at every page and the information screen from what was loaded.
#include "browser/browse.h"
#include "browser/pack_info.h"
#include "pack/pack_state.h"
#include "fuzz/fuzz_machine.h"
#include "platform/pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_enter_scratch_folder();
  fuzz_write_file("fuzz.pak", data, size);
  fuzz_on_machine([](Machine&) {
    fuzz_open_pack();
    for (uint16_t top = 0; top < pack_state.count || top == 0; top += LIST_ROWS) draw_list(top, 0);
    // The information screen waits for a key that never comes: that ends the input.
    show_pack_info();
  });
  return 0;
}
