// MORLISK: any bytes as the input picture, converted by the whole program (its header
// reader and the converter) to an LMP.
#include "converter/morlisk.h"
#include "fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_enter_scratch_folder();
  fuzz_write_file("in.pcx", data, size);
  fuzz_on_machine([](Machine&) {
    char program[] = "morlisk", input[] = "in.pcx", output[] = "out.lmp";
    char* argv[] = {program, input, output, nullptr};
    morlisk_main(3, argv);
  });
  return 0;
}
