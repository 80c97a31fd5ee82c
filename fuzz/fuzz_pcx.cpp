// The PCX decoder and the logo: any bytes as needed\zeblogo.pcx, shown by the logo
// screen (decoded, copied as the wave's source, one distorted frame) until the key.
#include "fuzz/fuzz_machine.h"
#include "support/resource_pack.h"
#include "viewers/pcx.h"
#include "viewers/show_logo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_enter_scratch_folder();
  ::mkdir("needed", 0777);
  fuzz_write_file("needed/zeblogo.pcx", data, size);
  static FuzzKeys keys;
  keys.reset({fuzz_key_space()});
  fuzz_on_machine([](Machine& machine) {
    reset_resource_pack();
    machine.set_front_end(&keys);
    show_logo();
    machine.set_front_end(nullptr);
  });
  return 0;
}
