// Helpers for tests of the pack model: PAK files built in memory, runs that may end
// the program, and a clean program state on a fresh machine.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pack/pack_state.h"
#include "platform/machine.h"
#include "support/resource_pack.h"
#include "tests/platform/test_support.h"

struct FixtureEntry {
  std::string name;  // up to 56 bytes; exactly 56 leaves no terminator
  std::string data;
};

inline void put_int32(std::string& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out += char(uint32_t(v) >> (8 * i) & 0xFF);
}

inline std::string entry_record(const std::string& name, int32_t file_pos, int32_t file_len) {
  std::string r = name.substr(0, 56);
  r.resize(56, '\0');
  put_int32(r, file_pos);
  put_int32(r, file_len);
  return r;
}

// Header, the entries' data one after another, then the directory at the end.
inline std::string pack_bytes(const std::vector<FixtureEntry>& entries, const char* magic = "PACK") {
  std::string data, directory;
  int32_t pos = 12;
  for (const auto& e : entries) {
    directory += entry_record(e.name, pos, int32_t(e.data.size()));
    data += e.data;
    pos += int32_t(e.data.size());
  }
  std::string out(magic, 4);
  put_int32(out, pos);
  put_int32(out, int32_t(directory.size()));
  return out + data + directory;
}

inline int32_t get_int32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(s[at + i])) << (8 * i);
  return int32_t(v);
}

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
