// The resource archive: any bytes opened as zeb.tpk, then every support file the
// program reads looked up, sized and read into buffers of the sizes the program uses,
// whole and in the parts the PCX decoder asks for, and the palette set from it.
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "support/resource_pack.h"

namespace {

struct Wanted {
  const char* name;
  uint32_t capacity;
};
// As the program asks for them (the logo through load_needed_part only).
constexpr Wanted WANTED[] = {{"needed\\zeb.fnt", 4096},     {"needed\\zeb.bin", 4000},    {"needed\\small.bin", 4000},
                             {"needed\\zebhelp.bin", 4000}, {"needed\\zebend.bin", 4000}, {"needed\\newpack.bin", 4000},
                             {"needed\\zeb.pal", 768},      {"needed\\zeblogo.pcx", 0}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_enter_scratch_folder();
  fuzz_write_file("fuzz.tpk", data, size);
  fuzz_on_machine([](Machine&) {
    reset_resource_pack();
    if (!open_resource_pack("fuzz.tpk")) return;
    for (const Wanted& w : WANTED) {
      if (!needed_file_exists(w.name)) continue;
      const int32_t length = needed_file_size(w.name);
      if (w.capacity > 0) {
        std::vector<uint8_t> whole(w.capacity);  // exactly the program's buffer
        load_needed_file(w.name, whole.data(), w.capacity);
      }
      // The decoder's reads: the header, the data after it, the palette at the end.
      std::vector<uint8_t> header(128), palette(768);
      load_needed_part(w.name, header.data(), 128, 0, 128);
      load_needed_part(w.name, palette.data(), 768, length - 768, 768);
      if (length > 897 && length <= 0xFFFF) {
        std::vector<uint8_t> body(static_cast<size_t>(length));
        load_needed_part(w.name, body.data(), uint32_t(length), 128, uint16_t(length - 897));
      }
    }
    load_palette_file("needed\\zeb.pal");
    close_resource_pack();
  });
  return 0;
}
