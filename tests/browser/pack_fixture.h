// Helpers for tests of the pack model: PAK files built in memory (the shared fixture),
// runs that may end the program, and a clean program state on a fresh machine.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "pack/pack_state.h"
#include "platform/machine.h"
#include "support/resource_pack.h"
#include "tests/fixtures/pack_bytes.h"
#include "tests/platform/test_support.h"

// The exit status when `body` ends the program, -1 when it returns.
inline int exit_status_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const MachineExit& e) {
    return e.status;
  }
  return -1;
}

inline void reset_program_state() {
  reset_pack_state();
  reset_resource_pack();
}

// open_pack, load_pack_directory and classify_entries on `path`; the exit status
// (-1 for none) and what went to standard output.
struct LoadResult {
  int status;
  std::string output;
};
inline LoadResult load_pack(const std::string& path) {
  testing::internal::CaptureStdout();
  const int status = exit_status_of([&] {
    open_pack(path.c_str());
    load_pack_directory();
    classify_entries();
  });
  return {status, testing::internal::GetCapturedStdout()};
}

inline std::string entry_name(const PackEntry& e) { return std::string(e.name, entry_name_length(e)); }
