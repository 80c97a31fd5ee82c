// The header every edit leaves: 64 bytes a record whatever length the loaded header
// gave, and a directory that ends inside the file, also where the file ended inside
// the old one.
#include <gtest/gtest.h>

#include <functional>

#include "tests/editing/editing_fixture.h"

namespace {

struct Edit {
  const char* what;
  std::string keys;
  std::function<void()> run;
  size_t entries_after;
};

const Edit EDITS[] = {
    {"F3", "y", [] { remove_entry(0); }, 2},
    {"F8", R"("renamed.wav" Enter)", [] { rename_entry(0); }, 3},
    {"F4", R"("in.bin" Enter "new.wav" Enter)", import_file, 4},
    {"F7", R"("pack.pak" Enter y Space)", rebuild_pack, 3},
};

// The loader takes a length that is no multiple of 64 (the records it holds); the
// edits write whole records and say so in the header.
TEST(DirectoryHeader, EveryEditWritesSixtyFourBytesARecord) {
  for (int32_t extra : {1, 63}) {
    for (const Edit& e : EDITS) {
      SCOPED_TRACE(std::string(e.what) + ", " + std::to_string(extra) + " bytes over");
      Workspace w;
      // The odd length still lies inside the file.
      const std::string old = with_dir_length(pack_bytes(sample_entries(3, 300)), 3 * 64 + extra) +
                              std::string(size_t(extra), '\0');
      write_file("in.bin", "imported");
      w.load(old);
      ASSERT_EQ(pack_state.count, 3);
      w.keys(e.keys);
      ASSERT_EQ(w.run(e.run), -1);
      const std::string now = w.file("pack.pak");
      EXPECT_EQ(int32_at(now, 8), int32_t(64 * e.entries_after));
      EXPECT_EQ(pack_state.header.dir_length, int32_t(64 * e.entries_after));
      const auto pak = read_pak(now);
      ASSERT_TRUE(pak) << "the directory lies inside the file";
      EXPECT_EQ(pak->entries.size(), e.entries_after);
    }
  }
}

// A truncated pack whose file ends inside its directory: remove and rename write the
// whole directory and never cut the file below its end.
TEST(DirectoryHeader, RemoveAndRenameKeepTheWholeDirectoryOfACutFile) {
  for (const Edit& e : {EDITS[0], EDITS[1]}) {
    SCOPED_TRACE(e.what);
    Workspace w;
    const std::string full = pack_bytes(sample_entries(3, 300));
    const std::string cut = full.substr(0, full.size() - 64);  // the last record gone
    w.load(cut);
    w.keys(e.keys);
    ASSERT_EQ(w.run(e.run), -1);
    const std::string now = w.file("pack.pak");
    const auto pak = read_pak(now);
    ASSERT_TRUE(pak) << "the directory lies inside the file";
    EXPECT_EQ(pak->entries.size(), e.entries_after);
    EXPECT_EQ(now.size(), size_t(int32_at(now, 4) + int32_at(now, 8)));
  }
}

}  // namespace
