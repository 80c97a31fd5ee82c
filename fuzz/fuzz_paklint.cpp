// PAKLINT's reader: any bytes checked as a pack from memory and from a file (whose small
// reads go through a window of 64 bytes here, so that inputs cross its edges), which must
// report the same; then both reports made from the result, and each engine family's.
#include <cstdlib>

#include "fuzz/fuzz_machine.h"
#include "paklint/paklint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_enter_scratch_folder();
  const PackReport from_memory = lint_pack_memory(data, size, "fuzz.pak");
  fuzz_write_file("fuzz.pak", data, size);
  const PackReport from_file = lint_pack_file("fuzz.pak", 64);
  if (from_file.problems.size() != from_memory.problems.size() || from_file.entries != from_memory.entries)
    std::abort();
  for (size_t i = 0; i < from_file.problems.size(); ++i)
    if (from_file.problems[i].message != from_memory.problems[i].message ||
        from_file.problems[i].engines != from_memory.problems[i].engines || from_memory.problems[i].engines == 0)
      std::abort();
  const std::string text = report_text({from_memory}, true);
  const std::string json = report_json({from_memory});
  const int status = exit_status({from_memory});
  if (text.empty() || json.empty() || status > 2) std::abort();
  // One family's report is part of the whole one, and so is its exit status.
  for (const Engines family : {ENGINE_QUAKE, ENGINE_DARKPLACES}) {
    PackReport limited = from_memory;
    limit_to_engines(limited, family);
    if (limited.problems.size() > from_memory.problems.size() || exit_status({limited}) > status) std::abort();
  }
  return 0;
}
