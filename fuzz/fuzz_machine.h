// What every fuzz target shares: a scratch folder made the current one once, a fresh
// machine per input with nobody at its keyboard, and the input's bytes as a host file
// the program opens through DOS. A program call that ends the run (dos_exit, a wait
// for a key that never comes) ends that input, as it ends a real run.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/machine.h"

inline void fuzz_enter_scratch_folder() {
  static bool done = false;
  if (done) return;
  done = true;
  char pattern[] = "/tmp/zeb-fuzz-XXXXXX";
  if (!::mkdtemp(pattern) || ::chdir(pattern) != 0) std::abort();
}

inline void fuzz_write_file(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// Runs `body` on a fresh machine installed for the program's calls.
template <typename Body>
void fuzz_on_machine(Body body) {
  Machine machine;
  MachineScope scope(machine);
  try {
    body(machine);
  } catch (const MachineExit&) {
  }
}
