// The bytes of an entry that its pack file really holds, for records of every kind.
#include <gtest/gtest.h>

#include <climits>

#include "platform/machine.h"
#include "support/entry_bytes_in_file.h"
#include "tests/platform/test_support.h"

namespace {

TEST(EntryBytesInFile, TheEntryIsCutWhereTheFileEnds) {
  TempDir dir;  // before the machine: its DOS layer takes the current directory
  Machine m;
  MachineScope scope{m};
  write_file("pack.pak", std::string(1000, 'p'));
  const int16_t handle = dos_open("pack.pak", DOS_READ);
  ASSERT_GE(handle, 0);
  struct Case {
    int32_t pos, len, bytes;
  };
  const Case cases[] = {
      {12, 100, 100},             // inside
      {900, 100, 100},            // up to the end
      {900, 101, 100},            // one past it
      {12, 50'000'000, 988},      // far past it
      {12, INT32_MAX, 988},       // as far as a length goes
      {999, 5, 1},                // the last byte
      {1000, 5, 0},               // at the end
      {INT32_MAX, INT32_MAX, 0},  // past it
      {-1, 100, 0},               // before the start
      {INT32_MIN, INT32_MAX, 0},
      {12, 0, 0},
      {12, -5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entry_bytes_in_file(handle, c.pos, c.len), c.bytes) << c.pos << " + " << c.len;
  }
  dos_close(handle);
}

}  // namespace
