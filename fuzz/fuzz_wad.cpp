// The WAD2 view: any bytes as the one .wad entry of a pack, stepped through and left.
#include "fuzz/one_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_view_one_entry("gfx.wad", data, size, FUZZ_STEP_KEYS, sizeof FUZZ_STEP_KEYS / sizeof *FUZZ_STEP_KEYS);
  return 0;
}
