// The import (F4): the layout it leaves (data where the directory was, the directory
// behind it, the header on it), the refusals (directory not at the end, a full directory,
// the open pack itself), an empty file written like any other, and every failed write or
// read leaving the pack as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "tests/editing/editing_fixture.h"

namespace {

// The file the import's layout gives: `data` at the old directory offset, the old
// records and the new one behind it, the header on them; nothing shortened.
std::string imported_layout(const std::string& old, const std::string& name, const std::string& data) {
  const int32_t d = int32_at(old, 4), length = int32_at(old, 8);
  const int32_t n = length / 64;
  const std::string records = old.substr(size_t(d), size_t(n) * 64);
  std::string out = old;
  const size_t end = size_t(d) + data.size() + records.size() + 64;
  if (out.size() < end) out.resize(end, '\0');
  out.replace(size_t(d), data.size(), data);
  out.replace(size_t(d) + data.size(), records.size(), records);
  out.replace(size_t(d) + data.size() + records.size(), 64, pack_record(name, d, int32_t(data.size())));
  out.replace(0, 12, pack_header(d + int32_t(data.size()), length + 64));
  return out;
}

const char* IMPORT_KEYS = R"("in.bin" Enter "new/sound.wav" Enter)";

TEST(Import, LayoutForEverySizeOfFileAndDirectory) {
  const struct {
    const char* what;
    int entries;
    size_t size;
    std::string trailing;  // dead bytes behind the directory, as a removal leaves them
  } cases[] = {
      {"a file larger than the directory", 3, 10000, ""},
      {"a file smaller than the directory", 3, 100, ""},
      {"a file of exactly the directory's size", 3, 192, ""},
      {"an empty file", 3, 0, ""},
      {"into an empty pack", 0, 5000, ""},
      {"an empty file into an empty pack", 0, 0, ""},
      {"a small file before dead bytes", 4, 70, std::string(300, 'T')},
      {"a large file past dead bytes", 4, 9000, std::string(64, 'T')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w;
    const std::string old = pack_bytes(sample_entries(c.entries)) + c.trailing;
    const std::string data = pattern(c.size, 99);
    write_file("in.bin", data);
    w.load(old);
    w.keys(IMPORT_KEYS);
    ASSERT_EQ(w.run(import_file), -1);
    const std::string now = w.file("pack.pak");
    EXPECT_EQ(now, imported_layout(old, "new/sound.wav", data));
    ASSERT_EQ(pack_state.count, c.entries + 1);
    EXPECT_EQ(pack_state.header.dir_offset, int32_at(old, 4) + int32_t(c.size));
    EXPECT_EQ(pack_state.entries[c.entries].file_pos, int32_at(old, 4));
    EXPECT_EQ(pack_state.types[c.entries], ET_WAV);
    EXPECT_EQ(directory_at_end(), 1);
    char progress[80];
    std::snprintf(progress, sizeof progress, "  %zu bytes of %zu copied", c.size, c.size);
    EXPECT_EQ(w.row(19), progress);
  }
}

// An empty import is on the disk at once, and the pack takes further imports and removals.
TEST(Import, EmptyFileIsWrittenAndThePackStaysEditable) {
  Workspace w;
  const auto entries = sample_entries(2);
  w.load(pack_bytes(entries));
  write_file("empty.bin", "");
  write_file("more.bin", "0123456789");
  w.keys(R"("empty.bin" Enter "empty.dat" Enter "more.bin" Enter "more.dat" Enter y)");
  ASSERT_EQ(w.run(import_file), -1);
  EXPECT_EQ(pack_state.entries[2].file_pos, pack_state.header.dir_offset);
  EXPECT_EQ(directory_at_end(), 1);
  auto disk = read_pak(w.file("pack.pak"));
  ASSERT_TRUE(disk);
  ASSERT_EQ(disk->entries.size(), 3u);
  EXPECT_EQ(disk->entries[2].name, "empty.dat");
  ASSERT_EQ(w.run(import_file), -1);
  ASSERT_EQ(w.run([] { remove_entry(0); }), -1);
  disk = read_pak(w.file("pack.pak"));
  ASSERT_TRUE(disk);
  ASSERT_EQ(disk->entries.size(), 3u);
  EXPECT_TRUE(same_entries(disk->entries, {entries[1], {"empty.dat", ""}, {"more.dat", "0123456789"}}));
}

// A name of 55 characters fills the field but its terminator; a longer one would be
// cut and lose its extension: F4 and F8 refuse it with the limit and change nothing.
TEST(Import, NamesOfMoreThan55CharactersAreRefused) {
  const std::string fits = std::string(51, 'n') + ".bsp", over = std::string(52, 'n') + ".bsp";
  {
    Workspace w;
    w.load(pack_bytes({{"a.wav", "aa"}}));
    write_file("in.bin", "xyz");
    w.keys("\"in.bin\" Enter " + typed(fits) + " Enter");
    ASSERT_EQ(w.run(import_file), -1);
    const std::string now = w.file("pack.pak");
    const int32_t d = int32_at(now, 4);
    EXPECT_EQ(now.substr(size_t(d) + 64, 56), fits + '\0');
    EXPECT_EQ(pack_state.types[1], ET_BSP);
  }
  for (const char* how : {"F4", "F8"}) {
    SCOPED_TRACE(how);
    Workspace w;
    const std::string old = pack_bytes({{"a.wav", "aa"}});
    w.load(old);
    write_file("in.bin", "xyz");
    const bool import = how == std::string("F4");
    w.keys(std::string(import ? "\"in.bin\" Enter " : "") + typed(over) + " Enter dump=said Space");
    ASSERT_EQ(w.run(import ? import_file : [] { rename_entry(0); }), -1);
    EXPECT_EQ(w.file("pack.pak"), old);
    EXPECT_NE(w.dialog().find("The name has 56 characters, more than the 55 an entry's name holds.\n Nothing was changed."),
              std::string::npos)
        << w.dialog();
  }
}

// Importing under a name the pack holds (but for case) asks first: yes makes the file
// that entry's data, in its place in the directory, the old data left as dead space;
// no changes nothing.
TEST(Import, ANameThePackHoldsReplacesThatEntryOnlyWhenAsked) {
  const std::vector<FixtureEntry> entries = {{"a.wav", "aaaa"}, {"sound/Tink.wav", "old tink"}, {"c.cfg", "cc"}};
  for (const char* answer : {"y", "n"}) {
    SCOPED_TRACE(answer);
    Workspace w;
    const std::string old = pack_bytes(entries);
    w.load(old);
    write_file("in.bin", "new tink data");
    w.keys(std::string(R"("in.bin" Enter "SOUND/tink.wav" Enter dump=asked )") + answer);
    ASSERT_EQ(w.run(import_file), -1);
    EXPECT_NE(read_file("dumps/asked.txt").find("The pack already holds an entry named sound/Tink.wav."),
              std::string::npos)
        << read_file("dumps/asked.txt");
    const auto pak = read_pak(w.file("pack.pak"));
    ASSERT_TRUE(pak);
    if (answer == std::string("n")) {
      EXPECT_EQ(w.file("pack.pak"), old);
      continue;
    }
    ASSERT_EQ(pak->entries.size(), 3u);
    EXPECT_EQ(pak->entries[1].name, "sound/Tink.wav");
    EXPECT_EQ(pak->entries[1].data, "new tink data");
    EXPECT_EQ(pak->entries[0].data, "aaaa");
    EXPECT_EQ(pak->entries[2].data, "cc");
    EXPECT_EQ(pack_state.count, 3);
    EXPECT_GT(pack_true_size(), 0);
    EXPECT_GT(int32_t(w.file("pack.pak").size()), pack_true_size()) << "the old data stays as dead space";
  }
}

struct Refusal {
  const char* what;
  std::string message;  // the dialog's first lines
};

// Each refusal comes before any prompt for a name and changes nothing; its message waits
// for a key that was typed after it appeared.
TEST(Import, RefusalsChangeNothing) {
  {
    SCOPED_TRACE("directory among the data");
    Workspace w;
    const std::string file = PackLayout{.entries = {{"a.wav", "data"}}, .directory_first = true}.bytes();
    w.load(file);
    w.keys("wait=0 x dump=refused Space");  // a key typed ahead does not dismiss it
    ASSERT_EQ(w.run(import_file), -1);
    EXPECT_EQ(w.dump_row("refused", 17), " The pack file's directory must be at the end of the file");
    EXPECT_EQ(w.dump_row("refused", 18), " Please rebuild the pack and try again.");
    EXPECT_EQ(w.dump_row("refused", 20), " Press a key");
    EXPECT_EQ(w.file("pack.pak"), file);
  }
  {
    SCOPED_TRACE("a full directory");
    Workspace w;
    std::vector<FixtureEntry> many;
    for (int i = 0; i < MAX_ENTRIES; ++i) many.push_back({"e" + std::to_string(i), "d"});
    const std::string file = pack_bytes(many);
    w.load(file);
    write_file("in.bin", "x");
    w.keys("dump=full Space");
    ASSERT_EQ(w.run(import_file), -1);
    EXPECT_EQ(w.dump_row("full", 17), " The pack already holds 500 entries, the most that ZEB can handle.");
    EXPECT_EQ(w.dump_row("full", 18), " Remove an entry before importing another one.");
    EXPECT_EQ(w.dump_row("full", 20), " Press a key");
    EXPECT_EQ(pack_state.count, MAX_ENTRIES);
    EXPECT_EQ(w.file("pack.pak"), file);
  }
  {
    SCOPED_TRACE("a missing file");
    Workspace w;
    const std::string file = pack_bytes(sample_entries(2));
    w.load(file);
    w.keys(R"("nothing.bin" Enter dump=missing Space)");
    ASSERT_EQ(w.run(import_file), -1);
    EXPECT_EQ(w.dump_row("missing", 19), " That file doesn't exist. Check thr name and try again.");
    EXPECT_EQ(w.dump_row("missing", 21), " Press a key");
    EXPECT_EQ(w.file("pack.pak"), file);
  }
}

TEST(Import, TheOpenPackItselfIsRefusedHoweverItsPathIsWritten) {
  Workspace probe;  // for the absolute spelling
  const std::string absolute = probe.dir.path() + "/sub/pack.pak";
  for (const std::string& spelling : {std::string("sub/pack.pak"), std::string("SUB\\PACK.PAK"),
                                      std::string("./sub/../sub/pack.pak"), std::string("C:") + absolute,
                                      std::string("link.pak")}) {
    SCOPED_TRACE(spelling);
    Workspace w;
    std::filesystem::create_directories("sub");
    const std::string file = pack_bytes(sample_entries(3));
    w.load(file, "sub/pack.pak");
    std::filesystem::create_symlink("sub/pack.pak", "link.pak");
    std::string typed = spelling;
    if (spelling.rfind("C:", 0) == 0) typed = "C:" + w.dir.path() + "/sub/pack.pak";
    w.keys(::typed(typed) + " Enter dump=self Space");
    ASSERT_EQ(w.run(import_file), -1);
    EXPECT_EQ(w.dump_row("self", 19), " That file is the open pack itself; a pack cannot be imported into itself.");
    EXPECT_EQ(w.file("sub/pack.pak"), file);
    EXPECT_EQ(pack_state.count, 3);
  }
}

// Every write of the import fails in turn, then the disk fills at every size, then the
// source reads short: each time the pack ends byte for byte as it was and says so.
TEST(Import, EveryFailedWriteOrReadLeavesThePackAsItWas) {
  const struct {
    const char* what;
    int entries;
    size_t size;
  } layouts[] = {
      {"file larger than the directory", 3, 9000},
      {"file smaller than the directory", 5, 100},
      {"empty file", 3, 0},
      {"empty pack", 0, 5000},
  };
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.what);
    const std::string old = pack_bytes(sample_entries(l.entries)) + "dead";
    const std::string data = pattern(l.size, 7);
    // How many writes and reads a successful import makes.
    int64_t writes = 0, reads = 0;
    {
      Workspace w;
      write_file("in.bin", data);
      w.load(old);
      w.keys(IMPORT_KEYS);
      const int64_t before = w.m.files().writes, reads_before = w.m.files().reads;
      ASSERT_EQ(w.run(import_file), -1);
      writes = w.m.files().writes - before;
      reads = w.m.files().reads - reads_before;
      ASSERT_GT(writes, 1);
    }
    // Header, data and directory as they were, and the file's length; the dead bytes
    // behind the directory may have taken some of the new data.
    const size_t live = size_t(int32_at(old, 4) + int32_at(old, 8));
    auto check_unchanged = [&](Workspace& w, const std::string& message) {
      const std::string now = w.file("pack.pak");
      EXPECT_EQ(now.size(), old.size());
      EXPECT_EQ(now.substr(0, live), old.substr(0, live));
      EXPECT_EQ(pack_state.count, l.entries);
      EXPECT_EQ(pack_state.header.dir_offset, int32_at(old, 4));
      EXPECT_EQ(pack_state.header.dir_length, int32_at(old, 8));
      EXPECT_NE(w.dialog().find(message), std::string::npos) << w.dialog();
      EXPECT_NE(w.dialog().find("Nothing was imported; the pack lists its old entries as before."), std::string::npos);
    };
    for (int64_t k = 1; k <= writes; ++k) {
      SCOPED_TRACE("write " + std::to_string(k) + " fails");
      Workspace w;
      write_file("in.bin", data);
      w.load(old);
      w.keys(std::string(IMPORT_KEYS) + " Space");
      w.faults().fail_write_at = w.m.files().writes + k;
      ASSERT_EQ(w.run(import_file), -1);
      check_unchanged(w, "Could not write to the pack pack.pak");
    }
    for (int64_t room : {int64_t(0), int64_t(10), int64_t(l.size / 2), int64_t(l.size)}) {
      SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
      Workspace w;
      write_file("in.bin", data);
      w.load(old);
      w.keys(std::string(IMPORT_KEYS) + " Space");
      w.faults().disk_free_bytes = room;
      ASSERT_EQ(w.run(import_file), -1);
      check_unchanged(w, "Could not write to the pack pack.pak");
    }
    if (l.size >= 4096) {
      Workspace w;
      write_file("in.bin", data);
      w.load(old);
      w.keys(std::string(IMPORT_KEYS) + " Space");
      // The second block of the file: the copy's reads are the import's last ones.
      const int64_t blocks = int64_t((l.size + 4095) / 4096);
      w.faults().short_read_at = w.m.files().reads + reads - (blocks - 2);
      ASSERT_EQ(w.run(import_file), -1);
      check_unchanged(w, "Could not read all of in.bin");
    }
  }
}

}  // namespace
