// The sprite view: any bytes as the one .spr entry of a pack, stepped through and left.
#include "fuzz/one_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_view_one_entry("progs/fuzz.spr", data, size, FUZZ_STEP_KEYS, sizeof FUZZ_STEP_KEYS / sizeof *FUZZ_STEP_KEYS);
  return 0;
}
