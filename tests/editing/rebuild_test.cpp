// The rebuild (F7): the compact layout, the questions, the switch to the new file, and
// a failed rebuild (any write, the create, a short read of a truncated pack) that leaves
// the old pack open, no target and no temporary file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "tests/editing/editing_fixture.h"

namespace {

std::set<std::string> files_here() {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename() != "dumps") out.insert(e.path().filename().string());
  return out;
}

// A pack with dead space: entry 1 removed from the directory, its data left in place.
std::string pack_with_dead_space(std::vector<FixtureEntry>& kept) {
  auto all = sample_entries(4, 5000);
  std::string file = pack_bytes(all);
  kept = {all[0], all[2], all[3]};
  const int32_t d = int32_at(file, 4);
  std::string records = file.substr(size_t(d), 64) + file.substr(size_t(d) + 128, 128);
  file.replace(size_t(d), 192, records);
  return with_dir_length(file, 3 * 64);
}

TEST(Rebuild, WritesTheCompactLayoutAndSwitchesToIt) {
  Workspace w;
  std::vector<FixtureEntry> kept;
  const std::string old = pack_with_dead_space(kept);
  w.load(old);
  w.keys(R"("new.pak" Enter dump=done Space)");
  ASSERT_EQ(w.run(rebuild_pack), -1);
  EXPECT_EQ(w.file("new.pak"), pack_bytes(kept));
  EXPECT_EQ(w.file("pack.pak"), old) << "the old file is left as it was";
  EXPECT_STREQ(pack_path, "new.pak");
  EXPECT_EQ(pack_state.header.dir_offset, int32_at(pack_bytes(kept), 4));
  EXPECT_EQ(pack_state.entries[1].file_pos, 12 + 5000);
  EXPECT_EQ(w.dump_row("done", 19), "  You are now editing the newly rebuilt pack file and not the");
  EXPECT_EQ(w.dump_row("done", 20), "  previous one.");
  EXPECT_EQ(w.dump_row("done", 22), "    Press a key");
  EXPECT_EQ(files_here().count("new.pak.$$$"), 0u);
  // The open handle is the new file's: an import lands there.
  write_file("in.bin", "abc");
  w.keys(R"("in.bin" Enter "x.wav" Enter)");
  ASSERT_EQ(w.run(import_file), -1);
  const auto pak = read_pak(w.file("new.pak"));
  ASSERT_TRUE(pak);
  EXPECT_EQ(pak->entries.size(), 4u);
  EXPECT_EQ(w.file("pack.pak"), old);
}

TEST(Rebuild, OntoTheOpenPackItselfAfterTheQuestion) {
  Workspace w;
  std::vector<FixtureEntry> kept;
  const std::string old = pack_with_dead_space(kept);
  w.load(old);
  w.keys(R"("./PACK.PAK" Enter dump=exists n)");
  ASSERT_EQ(w.run(rebuild_pack), -1);
  EXPECT_EQ(w.dump_row("exists", 19), "  This file already exists. Are you sure you want to continue? [y/n]");
  EXPECT_EQ(w.file("pack.pak"), old);
  w.keys(R"("./PACK.PAK" Enter y Space)");
  ASSERT_EQ(w.run(rebuild_pack), -1);
  EXPECT_EQ(w.file("pack.pak"), pack_bytes(kept));
  EXPECT_EQ(files_here(), (std::set<std::string>{"needed", "pack.pak"}));
  // A compact pack: the question of no advantage; N returns at once, Y writes a copy.
  w.keys("n");
  ASSERT_EQ(w.run(rebuild_pack), -1);
  EXPECT_EQ(w.row(17), "  Rebuilding the pack file at this point would yield no advatage.");
  EXPECT_EQ(w.row(18), "  Do you still want to rebuild it? [y/n]");
  EXPECT_EQ(w.row(19), "");
  w.keys(R"(y "copy.pak" Enter Space)");
  ASSERT_EQ(w.run(rebuild_pack), -1);
  EXPECT_EQ(w.file("copy.pak"), pack_bytes(kept));
}

TEST(Rebuild, EmptyPackAndNotEnoughSpace) {
  {
    Workspace w;
    w.load(pack_bytes({}));
    w.keys(R"(y "e.pak" Enter Space)");  // compact already: the question comes
    ASSERT_EQ(w.run(rebuild_pack), -1);
    EXPECT_EQ(w.file("e.pak"), pack_bytes({}));
  }
  {
    Workspace w;
    const std::string old = pack_bytes(sample_entries(2));
    w.load(old);
    w.faults().disk_free_bytes = int64_t(old.size());  // equal is not enough
    // The first key comes while the dialog drops what was typed ahead, and is dropped
    // with the keys typed ahead of the message; the second one dismisses it.
    w.keys("Space Space");
    ASSERT_EQ(w.run(rebuild_pack), -1);
    EXPECT_EQ(w.row(17), "  You don't have enough space on the current drive to rebuild this pack");
    EXPECT_EQ(files_here(), (std::set<std::string>{"needed", "pack.pak"}));
  }
}

void expect_old_pack_kept(Workspace& w, const std::string& old, const std::set<std::string>& files,
                          const std::string& message) {
  EXPECT_EQ(files_here(), files);
  EXPECT_EQ(w.file("pack.pak"), old);
  EXPECT_STREQ(pack_path, "pack.pak");
  EXPECT_EQ(pack_state.header.dir_offset, int32_at(old, 4));
  EXPECT_EQ(pack_state.entries[0].file_pos, 12);
  EXPECT_NE(w.dialog().find(message), std::string::npos) << w.dialog();
  // Still the old file under the handle: an entry comes out whole.
  w.keys("Space");
  ASSERT_EQ(w.run([] { extract_entry(0, 1, 0); }), -1);
  EXPECT_EQ(w.file("e0.dat"), read_pak(old)->entries[0].data);
}

TEST(Rebuild, FailuresKeepTheOldPackAndLeaveNoFile) {
  std::vector<FixtureEntry> kept;
  const std::string old = pack_with_dead_space(kept);
  int64_t writes = 0;
  {
    Workspace w;
    w.load(old);
    w.keys(R"("new.pak" Enter Space)");
    const int64_t before = w.m.files().writes;
    ASSERT_EQ(w.run(rebuild_pack), -1);
    writes = w.m.files().writes - before;
  }
  for (const bool onto_itself : {false, true}) {
    const std::string target = onto_itself ? "pack.pak" : "new.pak";
    const std::string keys = typed(target) + " Enter " + (onto_itself ? "y " : "") + "Space";
    for (int64_t k = 1; k <= writes; ++k) {
      SCOPED_TRACE(target + ": write " + std::to_string(k) + " fails");
      Workspace w;
      w.load(old);
      w.keys(keys);
      w.faults().fail_write_at = w.m.files().writes + k;
      ASSERT_EQ(w.run(rebuild_pack), -1);
      expect_old_pack_kept(w, old, {"needed", "pack.pak"}, "Could not write to " + target + ".$$$");
    }
    {
      SCOPED_TRACE(target + ": the create fails");
      Workspace w;
      w.load(old);
      w.keys(keys);
      w.faults().fail_create_at = w.m.files().creates + 1;
      ASSERT_EQ(w.run(rebuild_pack), -1);
      expect_old_pack_kept(w, old, {"needed", "pack.pak"}, "Could not create the file " + target + ".$$$");
    }
  }
  {
    SCOPED_TRACE("a truncated pack reads short");
    Workspace w;
    std::string truncated = old;
    // The last entry's data claims more than the file holds.
    const int32_t d = int32_at(old, 4);
    truncated.replace(size_t(d) + 128 + 60, 4, std::string("\xFF\xFF\x0F\0", 4));
    w.load(truncated);
    w.keys(R"("new.pak" Enter Space)");
    ASSERT_EQ(w.run(rebuild_pack), -1);
    EXPECT_EQ(files_here(), (std::set<std::string>{"needed", "pack.pak"}));
    EXPECT_STREQ(pack_path, "pack.pak");
    EXPECT_NE(w.dialog().find("Could not read all of entry 3 from pack.pak"), std::string::npos) << w.dialog();
  }
}

// DOS creates no file over one without its owner's write bit, so the rename over it
// must not replace it either: refused like a failed create, nothing changed.
TEST(Rebuild, OntoAReadOnlyFileIsRefused) {
  std::vector<FixtureEntry> kept;
  const std::string old = pack_with_dead_space(kept);
  Workspace w;
  w.load(old);
  write_file("locked.pak", "keep me");
  std::filesystem::permissions("locked.pak", std::filesystem::perms::owner_read);
  w.keys(R"("locked.pak" Enter y Space)");
  ASSERT_EQ(w.run(rebuild_pack), -1);
  EXPECT_EQ(w.file("locked.pak"), "keep me");
  expect_old_pack_kept(w, old, {"locked.pak", "needed", "pack.pak"}, "Could not create the file locked.pak");
  std::filesystem::permissions("locked.pak", std::filesystem::perms::owner_all);
}

// The temporary file is made afresh and never through a link of its name: a link there
// (to a file outside, or to nothing) refuses the rebuild with nothing written where it
// points; a file left by an interrupted rebuild is replaced.
TEST(Rebuild, TemporaryFileIsNeverALink) {
  std::vector<FixtureEntry> kept;
  const std::string old = pack_with_dead_space(kept);
  for (const char* points_at : {"victim.txt", "nowhere.txt"}) {
    SCOPED_TRACE(points_at);
    Workspace w;
    w.load(old);
    write_file("victim.txt", "keep me");
    ASSERT_EQ(::symlink(points_at, "new.pak.$$$"), 0);
    w.keys(R"("new.pak" Enter Space)");
    ASSERT_EQ(w.run(rebuild_pack), -1);
    EXPECT_EQ(w.file("victim.txt"), "keep me");
    EXPECT_FALSE(std::filesystem::exists("nowhere.txt"));
    EXPECT_FALSE(std::filesystem::exists("new.pak"));
    EXPECT_TRUE(std::filesystem::is_symlink("new.pak.$$$"));
    EXPECT_NE(w.dialog().find("A link stands in the way of the temporary file new.pak.$$$"), std::string::npos)
        << w.dialog();
    EXPECT_EQ(w.file("pack.pak"), old);
    EXPECT_STREQ(pack_path, "pack.pak");
  }
  Workspace w;
  w.load(old);
  write_file("new.pak.$$$", std::string(100000, 'x'));  // left by a rebuild cut short
  w.keys(R"("new.pak" Enter Space)");
  ASSERT_EQ(w.run(rebuild_pack), -1);
  EXPECT_EQ(w.file("new.pak"), pack_bytes(kept));
  EXPECT_FALSE(std::filesystem::exists("new.pak.$$$"));
}

}  // namespace
