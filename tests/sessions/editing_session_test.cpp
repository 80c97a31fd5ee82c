// The real zeb binary editing packs, headless with key scripts: the files and pack bytes
// each operation leaves, the browser's view after a removal, a process killed at every
// write of an import and of a rebuild, a pack edited and rebuilt read back by a reader
// of the test's own (and by a Quake engine where one is installed), a full-path
// extraction of a real pack, and a real full filesystem.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "tests/editing/editing_fixture.h"
#include "tests/platform/run_binary.h"

namespace {

namespace fs = std::filesystem;

constexpr int KILLED = 128 + 9;

class EditingSession : public testing::Test {
 protected:
  // Every script starts with a blank, which the start-up logo takes.
  RunResult zeb(const std::string& keys, const std::string& pack = "pack.pak", const std::vector<std::string>& extra = {}) {
    write_file("keys.txt", "Space " + keys);
    std::vector<std::string> args = {"--display=headless", "--keys=keys.txt", "--dump-dir=dumps"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(pack);
    return run_binary(ZEB_BINARY, args);
  }
  std::string dump_row(const std::string& dump, int row) {
    const std::string all = read_file("dumps/" + dump + ".txt");
    size_t start = 0;
    for (int r = 1; r < row; ++r) start = all.find('\n', start) + 1;
    return Workspace::trimmed(all.substr(start, all.find('\n', start) - start));
  }
  std::string list_row(const std::string& dump, int row) {
    const std::string all = read_file("dumps/" + dump + ".txt");
    size_t start = 0;
    for (int r = 1; r < row; ++r) start = all.find('\n', start) + 1;
    return all.substr(start, all.find('\n', start) - start);
  }
  TempDir dir;
};

TEST_F(EditingSession, ExtractShowsTheLinesAndWritesTheData) {
  const std::string data = pattern(8192, 1);
  write_file("pack.pak", pack_bytes({{"maps/e1m1.bsp", data}, {"b.dat", "x"}}));
  // The bar starts on the fifth row: up to the first entry.
  const RunResult r = zeb("Up Up Up Up F1 dump=f1 Space Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file("e1m1.bsp"), data);
  EXPECT_EQ(dump_row("f1", 19), "  Finished... 8192 bytes copied");
  EXPECT_EQ(dump_row("f1", 20), "  Press a key...");
}

TEST_F(EditingSession, ImportRemoveRenameAndRebuildLayouts) {
  auto entries = sample_entries(3, 2000);
  const std::string old = pack_bytes(entries);
  write_file("pack.pak", old);
  write_file("in.bin", pattern(10000, 2));
  const RunResult r = zeb(R"(F4 "in.bin" Enter "sound/new.wav" Enter dump=imported )"
                          R"(Up Up Up Up F3 y F8 "renamed.bsp" Enter F7 "out.pak" Enter dump=rebuilt Space F6 dump=info Space Esc)");
  ASSERT_EQ(r.status, 0) << r.err;
  // After the removal of the first entry and the rename of the (new) first one.
  const auto pak = read_pak(read_file("pack.pak"));
  ASSERT_TRUE(pak);
  ASSERT_EQ(pak->entries.size(), 3u);
  EXPECT_TRUE(same_entries(pak->entries, {{"renamed.bsp", entries[1].data}, entries[2], {"sound/new.wav", pattern(10000, 2)}}));
  EXPECT_EQ(read_file("pack.pak").size(), old.size() + 10000 + 64) << "the removal shortens nothing";
  EXPECT_EQ(read_file("out.pak"), pack_bytes(pak->entries));
  EXPECT_EQ(dump_row("rebuilt", 19), "  You are now editing the newly rebuilt pack file and not the");
}

// The browser's view after a removal: back to the start, or one line up at the end.
TEST_F(EditingSession, TopAfterRemoval) {
  std::vector<FixtureEntry> many;
  for (int i = 1; i <= 30; ++i) many.push_back({"e" + std::to_string(i) + ".dem", "d"});
  write_file("pack.pak", pack_bytes(many));
  // top 8 (PgDn gives 10, then Up twice), bar on row 4: entry 13; removing it gives top 0.
  const RunResult r = zeb("PgDn Up Up F3 y dump=start End F3 y dump=end Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(list_row("start", 6).substr(0, 7), "   1. e");
  // From the end (top 19 of 29) a removal leaves the view at the new end: top 18.
  EXPECT_EQ(list_row("end", 6).substr(0, 7), "  19. e");
  const auto pak = read_pak(read_file("pack.pak"));
  ASSERT_TRUE(pak);
  EXPECT_EQ(pak->entries.size(), 28u);
}

// The crash tests' hook is in a build of their own: the zeb users run takes no option or
// variable that kills it, and its help names none.
TEST_F(EditingSession, ShippedBinaryHasNoKillHook) {
  const auto entries = sample_entries(2, 1000);
  write_file("pack.pak", pack_bytes(entries));
  write_file("in.bin", pattern(5000, 3));
  RunResult r = zeb("Esc", "pack.pak", {"--kill-after-writes=1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unknown machine option --kill-after-writes=1"), std::string::npos) << r.err;
  write_file("keys.txt", R"(Space F4 "in.bin" Enter "new.dat" Enter Esc)");
  r = run_binary(ZEB_BINARY, {"--display=headless", "--keys=keys.txt", "pack.pak"}, "",
                 {"ZEB_KILL_AFTER_WRITES=1"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto after = entries;
  after.push_back({"new.dat", pattern(5000, 3)});
  const auto pak = read_pak(read_file("pack.pak"));
  ASSERT_TRUE(pak);
  EXPECT_TRUE(same_entries(pak->entries, after));
  r = run_binary(ZEB_BINARY, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--display="), std::string::npos);
  EXPECT_EQ(r.out.find("kill"), std::string::npos) << r.out;
}

// Killed after each write (the crash tests' build of zeb, which hands the host what was
// written before it dies), the pack on disk lists the old entries or the new ones.
void kill_at_every_write(const std::string& keys, const std::vector<FixtureEntry>& before,
                         const std::vector<FixtureEntry>& after, const std::string& initial, int dense,
                         int fewest_kills = 5) {
  int finished_at = -1;
  int killed = 0, old_seen = 0;
  for (int n = 1; n < 100000; n += (n < dense ? 1 : 13)) {
    write_file("pack.pak", initial);
    fs::remove_all("dumps");
    const RunResult r = run_binary(ZEB_CRASHTEST_BINARY, {"--kill-after-writes=" + std::to_string(n), "--display=headless",
                                                          "--keys=keys.txt", "--dump-dir=dumps", "pack.pak"});
    write_file("keys.txt", "Space " + keys);
    const auto pak = read_pak(read_file("pack.pak"));
    ASSERT_TRUE(pak) << "killed after write " << n;
    const bool is_old = same_entries(pak->entries, before), is_new = same_entries(pak->entries, after);
    EXPECT_TRUE(is_old || is_new) << "killed after write " << n;
    old_seen += is_old;
    if (r.status != KILLED) {
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(is_new);
      if (keys.find("F7") == 0) {
        EXPECT_NE(read_file("dumps/rb.txt").find("You are now editing"), std::string::npos) << read_file("dumps/rb.txt");
      }
      finished_at = n;
      break;
    }
    ++killed;
  }
  EXPECT_GT(finished_at, 0);
  EXPECT_GE(killed, fewest_kills);
  EXPECT_GT(old_seen, 0);
}

TEST_F(EditingSession, ImportKilledAtEveryWrite) {
  // A pack of a few MB and a file larger than its directory, then one smaller.
  for (size_t size : {size_t(300000), size_t(500)}) {
    SCOPED_TRACE(size);
    auto entries = sample_entries(20, 150000);
    const std::string initial = pack_bytes(entries);
    write_file("in.bin", pattern(size, 9));
    const std::string keys = R"(F4 "in.bin" Enter "new.dat" Enter Esc)";
    write_file("keys.txt", "Space " + keys);
    auto after = entries;
    after.push_back({"new.dat", pattern(size, 9)});
    kill_at_every_write(keys, entries, after, initial, 100000);
  }
}

// An import that replaces an entry's data (its name given in another case) is as safe:
// killed anywhere, the pack lists the old data or the new under the entry's name.
TEST_F(EditingSession, ReplacingImportKilledAtEveryWrite) {
  for (size_t size : {size_t(300000), size_t(0)}) {
    SCOPED_TRACE(size);
    auto entries = sample_entries(20, 150000);
    const std::string initial = pack_bytes(entries);
    write_file("in.bin", pattern(size, 9));
    std::string shouted = entries[3].name;
    for (char& c : shouted) c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string keys = R"(F4 "in.bin" Enter ")" + shouted + R"(" Enter y Esc)";
    write_file("keys.txt", "Space " + keys);
    auto after = entries;
    after[3].data = pattern(size, 9);
    kill_at_every_write(keys, entries, after, initial, 100000);
  }
}

TEST_F(EditingSession, RebuildKilledAtEveryWrite) {
  auto entries = sample_entries(12, 250000);
  // Dead space: the directory lists all but the first entry.
  std::string initial = pack_bytes(entries);
  const int32_t d = int32_at(initial, 4);
  initial.replace(size_t(d), 64 * 11, initial.substr(size_t(d) + 64, 64 * 11));
  initial = with_dir_length(initial, 64 * 11);
  entries.erase(entries.begin());
  for (const char* target : {"pack.pak", "new.pak"}) {
    SCOPED_TRACE(target);
    const std::string keys = std::string("F7 ") + typed(target) + " Enter " + (target == std::string("pack.pak") ? "y " : "") + "dump=rb Space Esc";
    write_file("keys.txt", "Space " + keys);
    fs::remove("new.pak");
    kill_at_every_write(keys, entries, entries, initial, 30);
    // The target holds nothing but a whole pack, and no temporary file stays after a
    // finished run.
    if (fs::exists("new.pak")) {
      const auto pak = read_pak(read_file("new.pak"));
      ASSERT_TRUE(pak);
      EXPECT_TRUE(same_entries(pak->entries, entries));
    }
    EXPECT_EQ(read_file(target), pack_bytes(entries));
  }
}

// Remove and rename replace the directory through a copy behind the end, so a kill at
// any write leaves the old or the new list; a finished run leaves the designed layout:
// the file's length unchanged, the directory in its place.
TEST_F(EditingSession, RemoveAndRenameKilledAtEveryWrite) {
  const auto entries = sample_entries(20, 3000);
  const std::string initial = pack_bytes(entries);
  const int32_t d = int32_at(initial, 4);
  {
    SCOPED_TRACE("remove");
    const std::string keys = "Up Up Up Up F3 y Esc";
    write_file("keys.txt", "Space " + keys);
    const std::vector<FixtureEntry> after(entries.begin() + 1, entries.end());
    kill_at_every_write(keys, entries, after, initial, 100000, 4);
    std::string expected = with_dir_length(initial, 64 * 19);
    expected.replace(size_t(d), 64 * 19, initial.substr(size_t(d) + 64, 64 * 19));
    EXPECT_EQ(read_file("pack.pak"), expected);
  }
  {
    SCOPED_TRACE("rename");
    const std::string keys = R"(Up Up Up Up F8 "maps/new.bsp" Enter Esc)";
    write_file("keys.txt", "Space " + keys);
    auto after = entries;
    after[0].name = "maps/new.bsp";
    kill_at_every_write(keys, entries, after, initial, 100000, 4);
    std::string expected = initial;
    expected.replace(size_t(d), 56, "maps/new.bsp" + std::string(44, '\0'));
    EXPECT_EQ(read_file("pack.pak"), expected);
  }
}

// A pack after imports and removals, rebuilt, read back by the test's reader and, where
// Debian's darkplaces-server is installed, by a Quake engine.
TEST_F(EditingSession, RoundTripWithPeers) {
  auto entries = sample_entries(5, 3000);
  write_file("pack.pak", pack_bytes(entries));
  write_file("a.bin", pattern(7000, 11));
  write_file("b.bin", "");
  fs::create_directories("id1");
  const RunResult r = zeb(R"(F4 "a.bin" Enter "gfx/conback.lmp" Enter Up Up Up Up F3 y Right Right F3 y )"
                          R"(F4 "b.bin" Enter "empty.cfg" Enter F7 "id1/pak0.pak" Enter Space Esc)");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<FixtureEntry> expected = {entries[1], entries[2], entries[4], {"gfx/conback.lmp", pattern(7000, 11)},
                                              {"empty.cfg", ""}};
  for (const char* file : {"pack.pak", "id1/pak0.pak"}) {
    const auto pak = read_pak(read_file(file));
    ASSERT_TRUE(pak) << file;
    EXPECT_TRUE(same_entries(pak->entries, expected)) << file;
  }
  EXPECT_EQ(read_file("id1/pak0.pak"), pack_bytes(expected));

  const char* engine = "/usr/games/darkplaces-server";
  if (!fs::exists(engine)) GTEST_SKIP() << "darkplaces-server is not installed; the engine check is skipped";
  const RunResult e = run_binary(engine, {"-basedir", dir.path(), "-nohome", "-developer", "-ip", "127.0.0.1", "+set",
                                          "net_address_ipv6", "[::1]", "+set", "sv_public", "0", "+which",
                                          "gfx/conback.lmp", "+quit"});
  const std::string out = e.out + e.err;
  EXPECT_NE(out.find("Added packfile " + dir.path() + "/id1/pak0.pak (5 files)"), std::string::npos) << out;
  EXPECT_NE(out.find("gfx/conback.lmp is in package pak0.pak"), std::string::npos) << out;
}

TEST_F(EditingSession, FullPathExtractionOfARealPack) {
  const std::string real = std::string(ZEB_REALDATA_DIR) + "/paks/lq_sample_qpakman.pak";
  if (!fs::exists(real)) GTEST_SKIP() << "no " << real;
  fs::copy_file(real, "real.pak");
  fs::permissions("real.pak", fs::perms::owner_read | fs::perms::owner_write);  // opened read-write
  fs::create_directories("tree");
  const RunResult r = zeb(R"(F2 y "tree" Enter y dump=end Space Esc)", "real.pak");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dump_row("end", 19), "  Phew! Finished extracting. Press a key...");
  const auto pak = read_pak(read_file(real));
  ASSERT_TRUE(pak);
  ASSERT_GT(pak->entries.size(), 10u);
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator("tree")) files += e.is_regular_file();
  EXPECT_EQ(files, pak->entries.size());
  for (const auto& e : pak->entries) EXPECT_EQ(read_file("tree/" + e.name), e.data) << e.name;
}

// The host calls that look paths up (status, directory reads, link reads), counted by
// strace over a run of the real binary, per syscall name.
std::map<std::string, long> traced_calls(const std::vector<std::string>& command) {
  std::vector<std::string> args = {"-f", "-c", "-o", "trace.txt", ZEB_BINARY};
  args.insert(args.end(), command.begin(), command.end());
  // A sanitizer build's leak check cannot run in a process that is already traced.
  const RunResult r = run_binary("/usr/bin/strace", args, "", {"ASAN_OPTIONS=detect_leaks=0"});
  std::map<std::string, long> calls;
  if (r.status != 0) return calls;
  std::istringstream lines(read_file("trace.txt"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // % time, seconds, usecs/call, calls, [errors], syscall
    if (w.size() >= 5 && std::isdigit(static_cast<unsigned char>(w[3][0])) && w.back() != "total")
      calls[w.back()] = std::stol(w[3]);
  }
  return calls;
}

long calls_named(const std::map<std::string, long>& calls, const std::set<std::string>& names) {
  long n = 0;
  for (const auto& [name, count] : calls)
    if (names.count(name)) n += count;
  return n;
}

// Extract-all of many small entries spread over more folders than a small cache of
// listings holds, visited in turn: the path work per entry stays a few calls, beside a
// run of the same program that starts and ends without extracting. (The whole tree's
// folders are read once at most, and a folder the machine made is never read.)
TEST_F(EditingSession, ExtractAllLooksEachPathUpInAFewCalls) {
  std::vector<FixtureEntry> entries;
  constexpr int FOLDERS = 130, ENTRIES = 390;
  for (int i = 0; i < ENTRIES; ++i) {
    const int f = i % FOLDERS;
    entries.push_back({"top" + std::to_string(f / 10) + "/sub" + std::to_string(f) + "/file" + std::to_string(i) + ".dat",
                       pattern(100 + i, i)});
  }
  write_file("pack.pak", pack_bytes(entries));
  if (run_binary("/usr/bin/strace", {"-f", "-o", "/dev/null", "/bin/true"}).status != 0)
    GTEST_SKIP() << "strace cannot trace here (not installed, or tracing is not allowed)";
  fs::create_directories("out");
  write_file("keys.txt", "Space Esc");
  const auto idle = traced_calls({"--display=headless", "--keys=keys.txt", "pack.pak"});
  write_file("keys.txt", R"(Space F2 y "out" Enter y Space Esc)");
  const auto extracting = traced_calls({"--display=headless", "--keys=keys.txt", "pack.pak"});
  ASSERT_FALSE(idle.empty());
  ASSERT_FALSE(extracting.empty());
  for (const auto& e : entries) ASSERT_EQ(read_file("out/" + e.name), e.data) << e.name;
  struct Kind {
    const char* what;
    std::set<std::string> names;
    double most_per_entry;
  };
  const Kind kinds[] = {
      {"status", {"stat", "lstat", "fstat", "newfstatat", "fstatat64", "statx", "stat64", "lstat64", "fstat64"}, 10},
      {"directory reads", {"getdents", "getdents64"}, 0.1},
      {"link reads", {"readlink", "readlinkat"}, 0.1},
  };
  for (const Kind& k : kinds) {
    const double per_entry = double(calls_named(extracting, k.names) - calls_named(idle, k.names)) / ENTRIES;
    EXPECT_LE(per_entry, k.most_per_entry) << k.what;
  }
}

// A filesystem that really fills: an import into a pack on it fails and leaves the pack
// as it was; an extraction onto it stops and says so.
TEST_F(EditingSession, RealFullFilesystem) {
  fs::create_directories("small");
  if (geteuid() != 0 || ::mount("tmpfs", "small", "tmpfs", 0, "size=2m") != 0)
    GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
  struct Unmount {
    ~Unmount() { ::umount("small"); }
  } unmount;
  const std::string old = pack_bytes(sample_entries(6, 250000));  // 1.5 MB
  write_file("small/pack.pak", old);
  write_file("in.bin", pattern(1000000, 4));
  RunResult r = zeb(R"(F4 "in.bin" Enter "big.dat" Enter dump=failed Space Esc)", "small/pack.pak");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string now = read_file("small/pack.pak");
  EXPECT_EQ(now.size(), old.size());
  EXPECT_EQ(now.substr(0, size_t(int32_at(old, 4) + int32_at(old, 8))),
            old.substr(0, size_t(int32_at(old, 4) + int32_at(old, 8))));
  EXPECT_NE(read_file("dumps/failed.txt").find("Could not write to the pack small/pack.pak"), std::string::npos)
      << read_file("dumps/failed.txt");

  fs::remove("small/pack.pak");
  write_file("big.pak", pack_bytes(sample_entries(4, 900000)));
  fs::create_directories("small/out");
  r = zeb(R"(F2 y "small/out" Enter n dump=stopped Space Esc)", "big.pak");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file("dumps/stopped.txt").find("Extraction stopped"), std::string::npos) << read_file("dumps/stopped.txt");
  EXPECT_NE(read_file("dumps/stopped.txt").find("Could not write the file"), std::string::npos);
}

}  // namespace
