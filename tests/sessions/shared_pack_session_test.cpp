// The real zeb binary on a pack that others share: a read-only file, a second ZEB on
// the same pack, another program changing the pack while ZEB has it open (ZEB in a
// real terminal with the real clock), and a sparse pack of 3 GB. The pack is never
// changed by an edit that cannot be right.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/editing/editing_fixture.h"
#include "tests/platform/run_binary.h"
#include "tests/platform/tmux.h"

namespace {

namespace fs = std::filesystem;

RunResult zeb_headless(const std::string& keys, const std::string& pack = "pack.pak") {
  write_file("keys.txt", "Space " + keys);  // the start-up logo takes the blank
  return run_binary(ZEB_BINARY, {"--display=headless", "--keys=keys.txt", "--dump-dir=dumps", pack});
}

std::string dump(const std::string& name) { return read_file("dumps/" + name + ".txt"); }

bool shows(const std::string& dump_name, const std::string& text) { return dump(dump_name).find(text) != std::string::npos; }

// ZEB in tmux on `pack`, up to its list (the logo takes a key once it shows).
bool start_in_terminal(Tmux& t, const TempDir& dir, const std::string& pack, const std::string& first_entry) {
  t.start(dir.path());
  t.keys(std::string("'") + ZEB_BINARY + " --display=terminal " + pack + "; echo status=$?' Enter");
  std::string s;
  for (int tries = 0; tries < 10 && s.find(first_entry) == std::string::npos; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    t.keys("Space");
    s = t.wait_for(first_entry, 700);
  }
  return s.find(first_entry) != std::string::npos;
}

const char* const READ_ONLY_LINE = "The pack is read-only: it cannot be opened for writing. Nothing changed.";

// A pack without write permission: listed, viewed, extracted; every edit of it refused
// with one line, the information screen says read-only, the file is unchanged.
TEST(SharedPack, AReadOnlyPackIsBrowsedAndNeverChanged) {
  TempDir dir;
  const std::string old = pack_bytes({{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
  write_file("pack.pak", old);
  ::chmod("pack.pak", 0444);
  const RunResult r = zeb_headless(
      "dump=list Up Up Up Up F6 dump=info Space F3 dump=f3 Space F4 dump=f4 Space F8 dump=f8 Space "
      R"(F7 y "pack.pak" Enter dump=f7 Space F1 dump=f1 Space Esc)");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(shows("list", "a.txt"));
  EXPECT_TRUE(shows("info", "Access: Read-only (the file cannot be written)")) << dump("info");
  for (const char* edit : {"f3", "f4", "f8", "f7"}) EXPECT_TRUE(shows(edit, READ_ONLY_LINE)) << edit << "\n" << dump(edit);
  EXPECT_TRUE(shows("f1", "Finished... 5 bytes copied")) << dump("f1");
  EXPECT_EQ(read_file("a.txt"), "alpha");
  EXPECT_EQ(read_file("pack.pak"), old);
  EXPECT_FALSE(fs::exists("pack.pak.$$$"));
  // A rebuild into another file is a copy, and the copy is then edited.
  const RunResult copy = zeb_headless(R"(F7 y "copy.pak" Enter Space F6 dump=info Space Esc)");
  ASSERT_EQ(copy.status, 0) << copy.err;
  EXPECT_EQ(read_file("copy.pak"), old);
  EXPECT_FALSE(shows("info", "Read-only")) << dump("info");
  // What is no pack keeps its message and status, read-only or not.
  write_file("text.pak", "no pack here");
  ::chmod("text.pak", 0444);
  const RunResult refused = zeb_headless("Esc", "text.pak");
  EXPECT_EQ(refused.status, 3);
  EXPECT_NE(refused.out.find("Not a valid id Software Pack file"), std::string::npos) << refused.out;
}

// While one ZEB edits a pack (in a terminal, on the real clock), a second opens it for
// reading only and says why; its edits are refused and the first one's go on.
TEST(SharedPack, ASecondZebOpensAnEditedPackReadOnly) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  write_file("pack.pak", pack_bytes({{"a.txt", "alpha"}, {"b.txt", "beta"}}));
  Tmux first;
  ASSERT_TRUE(start_in_terminal(first, dir, "pack.pak", "a.txt")) << first.screen();

  const RunResult second = zeb_headless("dump=told Space Up Up Up Up F3 dump=f3 Space F6 dump=info Space Esc");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(shows("told", "Another program is editing this pack, so ZEB has opened it read-only:")) << dump("told");
  EXPECT_TRUE(shows("f3", "Another program is editing this pack, so ZEB opened it read-only."))
      << dump("f3");
  EXPECT_TRUE(shows("info", "Access: Read-only (another program edits it)")) << dump("info");
  ASSERT_TRUE(read_pak(read_file("pack.pak")));
  EXPECT_EQ(read_pak(read_file("pack.pak"))->entries.size(), 2u);

  // The first still edits: it removes the first entry.
  first.keys("Up Up Up Up F3");
  first.wait_for("Okay? [y/n]");
  first.keys("y");
  std::string s;
  for (int waited = 0; waited < 5000; waited += 100) {
    const auto pak = read_pak(read_file("pack.pak"));
    if (pak && pak->entries.size() == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  first.keys("Escape");
  EXPECT_NE(first.wait_for("status=0"), "") << first.screen();
  const auto pak = read_pak(read_file("pack.pak"));
  ASSERT_TRUE(pak);
  ASSERT_EQ(pak->entries.size(), 1u);
  EXPECT_EQ(pak->entries[0].name, "b.txt");
  EXPECT_EQ(pak->entries[0].data, "beta");
}

// Another program truncates the pack, appends to it, or rewrites its directory while
// ZEB (in a terminal, on the real clock) has it open: the next edit writes nothing,
// says so, and the list is read again from the file as it now is.
TEST(SharedPack, AChangeByAnotherProgramIsNeverOverwritten) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::string original = pack_bytes({{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}});
  write_file("pack.pak", original);
  Tmux t;
  ASSERT_TRUE(start_in_terminal(t, dir, "pack.pak", "a.txt")) << t.screen();
  t.keys("Up Up Up Up");
  const std::string changed_line = "The pack was changed by another program; nothing was written.";
  struct Change {
    const char* what;
    std::string bytes;  // the file as the other program leaves it
    const char* listed; // an entry the list shows afterwards
  };
  const Change changes[] = {
      {"truncated", original.substr(0, 20), nullptr},
      {"appended", pack_bytes({{"x.txt", "xx"}}) + "trailing bytes", "x.txt"},
      {"directory rewritten", pack_bytes({{"new.txt", "fresh"}, {"two.txt", "2"}}), "new.txt"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    write_file("pack.pak", c.bytes);
    t.keys("F3");
    std::string s = t.wait_for(changed_line);
    EXPECT_NE(s.find(changed_line), std::string::npos) << s;
    t.keys("Space");
    s = t.wait_for("Extract all");  // the browser's keys again, below the list
    if (c.listed) {
      s = t.wait_for(c.listed);  // the list may come a frame after the keys
      EXPECT_NE(s.find(c.listed), std::string::npos) << s;
    }
    EXPECT_EQ(read_file("pack.pak"), c.bytes);
  }
  // Read again, the rewritten pack is edited as it is: F3 now removes its first entry.
  t.keys("F3");
  t.wait_for("Okay? [y/n]");
  t.keys("y");
  for (int waited = 0; waited < 5000; waited += 100) {
    const auto pak = read_pak(read_file("pack.pak"));
    if (pak && pak->entries.size() == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const auto pak = read_pak(read_file("pack.pak"));
  ASSERT_TRUE(pak);
  ASSERT_EQ(pak->entries.size(), 1u);
  EXPECT_EQ(pak->entries[0].name, "two.txt");
  t.keys("Escape");
  t.wait_for("status=0");
}

// A pack of 3 GB (sparse: the gigabytes are never written) lies beyond what its
// 32-bit offsets reach: every edit is refused before anything is written; browsing and
// extracting the entries it can address go on.
TEST(SharedPack, APackOver2GbIsNeverCut) {
  TempDir dir;
  const std::string head = pack_bytes({{"a.txt", "alpha"}, {"b.txt", "beta"}});
  write_file("pack.pak", head);
  constexpr off_t SIZE = off_t(3) * 1024 * 1024 * 1024;
  ASSERT_EQ(::truncate("pack.pak", SIZE), 0);
  struct stat st {};
  ASSERT_EQ(::stat("pack.pak", &st), 0);
  if (st.st_blocks * 512 > 64 * 1024 * 1024) GTEST_SKIP() << "this file system does not keep sparse files";
  write_file("in.bin", "imported");
  const RunResult r = zeb_headless(
      R"(Up Up Up Up F4 dump=f4 Space F3 dump=f3 Space F8 dump=f8 Space F1 dump=f1 Space Esc)");
  ASSERT_EQ(r.status, 0) << r.err;
  const char* refused = "The pack is 2 GB or larger, beyond what its 32-bit offsets reach: no edits.";
  for (const char* edit : {"f4", "f3", "f8"}) EXPECT_TRUE(shows(edit, refused)) << edit << "\n" << dump(edit);
  EXPECT_TRUE(shows("f1", "Finished... 5 bytes copied")) << dump("f1");
  EXPECT_EQ(read_file("a.txt"), "alpha");
  ASSERT_EQ(::stat("pack.pak", &st), 0);
  EXPECT_EQ(st.st_size, SIZE);
  std::string start(head.size(), '\0');
  FILE* f = std::fopen("pack.pak", "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fread(start.data(), 1, start.size(), f), start.size());
  std::fclose(f);
  EXPECT_EQ(start, head);
}

}  // namespace
