// Extraction (F1 and extract all): the files written and the lines shown, output names
// that stay where the user asked, a failed create or write reported with nothing left
// behind, and data beyond the end of the pack extracted as far as it goes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <set>

#include "tests/editing/editing_fixture.h"

namespace {

namespace fs = std::filesystem;

// Every file below `root`, as paths relative to it.
std::set<std::string> tree(const std::string& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).string());
  return out;
}

TEST(Extract, EntryToAFileInTheCurrentDirectory) {
  const struct {
    std::string name;
    size_t size;
    const char* file;
  } cases[] = {
      {"maps/e1m1.bsp", 8192, "e1m1.bsp"},
      {"quake.rc", 0, "quake.rc"},
      {"sound/x.wav", 5000, "x.wav"},
      {"..\\..\\evil.cfg", 10, "evil.cfg"},
      {"C:\\AUTOEXEC.BAT", 10, "AUTOEXEC.BAT"},
      {"/tmp/abs.txt", 10, "abs.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace w;
    const std::string data = pattern(c.size, 3);
    w.load(pack_bytes({{"first.dat", "zz"}, {c.name, data}}));
    w.keys("Space");
    ASSERT_EQ(w.run([] { extract_entry(1, 0, 0); }), -1);
    fs::remove_all("needed");
    fs::remove_all("dumps");
    EXPECT_EQ(tree("."), (std::set<std::string>{"pack.pak", c.file}));
    EXPECT_EQ(w.file(c.file), data);
    char finished[64];
    std::snprintf(finished, sizeof finished, "  Finished... %zu bytes copied", c.size);
    EXPECT_EQ(w.row(19), finished);
    EXPECT_EQ(w.row(20), "  Press a key...");
  }
}

TEST(Extract, NamesWithNoFileNameWriteNothing) {
  for (const std::string name : {"..", "sound/..", "", "a\\.."}) {
    SCOPED_TRACE(name);
    Workspace w;
    w.load(pack_bytes({{name, "data"}}));
    w.keys("Space");
    ASSERT_EQ(w.run([] { extract_entry(0, 0, 0); }), -1);
    EXPECT_EQ(w.row(19), "  The name gives no file name to write, so nothing was written:");
    fs::remove_all("needed");
    EXPECT_EQ(tree(".."  + std::string("/") + fs::path(w.dir.path()).filename().string()), (std::set<std::string>{"pack.pak"}));
  }
}

// Creating a file of the open pack's name would cut the pack to nothing: every
// extraction refuses it, says so and writes nothing, however the name is spelt.
TEST(Extract, NeverOntoTheOpenPack) {
  const std::string lmp = std::string("\2\0\0\0\2\0\0\0", 8) + "abcd";
  struct Case {
    const char* what;
    std::vector<FixtureEntry> entries;
    std::string keys;
    std::function<void()> operation;
    int row;  // where the refusal is said
    std::string said;
    std::string pack = "pack.pak";  // where the pack lies, from the current directory
  };
  const Case cases[] = {
      {"F1", {{"maps/pack.pak", "data"}}, "Space", [] { extract_entry(0, 0, 0); }, 20, "  Could not create the file pack.pak"},
      {"F1, another case", {{"PACK.PAK", "data"}}, "Space", [] { extract_entry(0, 0, 0); }, 21,
       "  Nothing was written: that file is the open pack itself."},
      {"F1 as PCX", {{"gfx/a.lmp", lmp}}, R"(y "pack.pak" Enter dump=said Space)", [] { extract_entry(0, 0, 0); }, 0,
       "The file pack.pak is the open pack itself, so no PCX was written."},
      {"F1 as PCX, another spelling", {{"gfx/a.lmp", lmp}}, R"(y ".\\PACK.pak" Enter dump=said Space)",
       [] { extract_entry(0, 0, 0); }, 0, "is the open pack itself, so no PCX was written."},
      {"F2 flat", {{"b.dat", "b"}, {"x/pack.pak", "data"}}, R"(y "." Enter n dump=said Space)", extract_all, 20,
       "  1 entries not written: no file may be created under their names."},
      {"F2 tree", {{"b.dat", "b"}, {"pack.pak", "data"}}, R"(y "." Enter y dump=said Space)", extract_all, 20,
       "  1 entries not written: no file may be created under their names."},
      // Below the base directory, the pack's path as typed names another file.
      {"F2 flat into the pack's directory", {{"b.dat", "b"}, {"pack.pak", "data"}}, R"(y "sub" Enter n dump=said Space)",
       extract_all, 20, "  1 entries not written: no file may be created under their names.", "sub/pack.pak"},
      {"F2 tree into the pack's directory", {{"b.dat", "b"}, {"PACK.PAK", "data"}}, R"(y "sub" Enter y dump=said Space)",
       extract_all, 20, "  1 entries not written: no file may be created under their names.", "sub/pack.pak"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w;
    const std::string old = pack_bytes(c.entries);
    fs::create_directories(fs::path(c.pack).parent_path().string() + "/.");
    w.load(old, c.pack);
    w.keys(c.keys);
    ASSERT_EQ(w.run(c.operation), -1);
    EXPECT_EQ(w.file(c.pack), old);
    if (c.row > 0) {
      EXPECT_EQ(w.row(c.row), c.said) << w.dialog();
    } else {
      EXPECT_NE(read_file("dumps/said.txt").find(c.said), std::string::npos) << read_file("dumps/said.txt");
    }
    fs::remove_all("needed");
    fs::remove_all("dumps");
    std::set<std::string> expected = {c.pack};
    if (c.entries.size() > 1) expected.insert((fs::path(c.pack).parent_path() / "b.dat").string());
    EXPECT_EQ(tree("."), expected);
  }
}

// A second name of the pack's file (a hard link, a symbolic link, the pack reached
// through a linked directory) is the pack too: every extraction, the PCX export and
// the import refuse it by the file's identity, and the pack stays whole.
TEST(Extract, NeverOntoTheOpenPackByAnotherName) {
  const std::string lmp = std::string("\2\0\0\0\2\0\0\0", 8) + "abcd";
  struct Operation {
    const char* what;
    std::vector<FixtureEntry> entries;
    std::string keys;
    std::function<void()> run;
    int row;  // where the refusal is said; 0: anywhere in the dump "said"
    std::string said;
  };
  const std::string not_written = "  1 entries not written: no file may be created under their names.";
  const Operation operations[] = {
      {"F1", {{"docs/other.pak", "data"}}, "Space", [] { extract_entry(0, 0, 0); }, 21,
       "  Nothing was written: that file is the open pack itself."},
      {"F1 as PCX", {{"gfx/a.lmp", lmp}}, R"(y "other.pak" Enter dump=said Space)", [] { extract_entry(0, 0, 0); }, 0,
       "is the open pack itself, so no PCX was written."},
      {"F2 flat", {{"b.dat", "b"}, {"x/other.pak", "data"}}, R"(y "." Enter n Space)", extract_all, 20, not_written},
      {"F2 tree", {{"b.dat", "b"}, {"OTHER.PAK", "data"}}, R"(y "." Enter y Space)", extract_all, 20, not_written},
      {"F4", {{"b.dat", "b"}}, R"("other.pak" Enter dump=said Space)", import_file, 0, "is the open pack itself"},
  };
  const char* const seconds[] = {"hard link", "symbolic link", "linked directory"};
  for (const char* second : seconds) {
    for (const Operation& o : operations) {
      SCOPED_TRACE(std::string(second) + ", " + o.what);
      Workspace w;
      const std::string old = pack_bytes(o.entries);
      std::string loaded = "pack.pak";
      if (second == std::string("hard link")) {
        write_file("pack.pak", old);
        ASSERT_EQ(::link("pack.pak", "other.pak"), 0);
      } else if (second == std::string("symbolic link")) {
        write_file("pack.pak", old);
        ASSERT_EQ(::symlink("pack.pak", "other.pak"), 0);
      } else {
        write_file("other.pak", old);
        ASSERT_EQ(::symlink(".", "alias"), 0);
        loaded = "alias/other.pak";
      }
      set_pack_path(loaded.c_str());
      ASSERT_EQ(load_pack(loaded).status, -1);
      w.keys(o.keys);
      ASSERT_EQ(w.run(o.run), -1);
      EXPECT_EQ(w.file("other.pak"), old);
      EXPECT_EQ(w.file(loaded), old);
      if (o.row > 0) {
        EXPECT_EQ(w.row(o.row), o.said) << w.dialog();
      } else {
        EXPECT_NE(read_file("dumps/said.txt").find(o.said), std::string::npos) << read_file("dumps/said.txt");
      }
    }
  }
}

// Nothing is written through a symbolic link below the folder written into: a file
// that is a link, a directory that is one (also found by matching case), in F1 and
// both modes of F2; such entries are counted with their reason. The folder the user
// named may itself be a link.
TEST(Extract, NeverThroughALinkBelowTheTargetFolder) {
  const std::vector<FixtureEntry> entries = {
      {"a.txt", "new"}, {"maps/b.bsp", "bsp"}, {"sub/deep/c.txt", "c"}, {"ok.txt", "ok"}};
  struct Case {
    const char* how;
    std::string keys;
    std::string said;
    std::set<std::string> written;  // in the folder the user chose
  };
  const Case cases[] = {
      {"F2 tree", R"(y "chosen" Enter y Space)", "3 entries not written: a symbolic link stands in their path.", {"ok.txt"}},
      {"F2 flat", R"(y "chosen" Enter n Space)", "1 entries not written: a symbolic link stands in their path.",
       {"b.bsp", "c.txt", "ok.txt"}},
      {"F1", "Space", "Nothing was written: a symbolic link stands in its path.", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Workspace w;
    fs::create_directories("outside");
    fs::create_directories("real");
    write_file("outside/victim.txt", "keep");
    ASSERT_EQ(::symlink("real", "chosen"), 0);
    ASSERT_EQ(::symlink("../outside/victim.txt", "real/a.txt"), 0);
    ASSERT_EQ(::symlink("../outside", "real/MAPS"), 0);
    ASSERT_EQ(::symlink("../outside", "real/sub"), 0);
    w.load(pack_bytes(entries));
    w.keys(c.keys);
    if (c.how == std::string("F1")) {
      ASSERT_EQ(w.run([] {
        dos_chdir("chosen");
        extract_entry(0, 0, 0);
      }),
                -1);
    } else {
      ASSERT_EQ(w.run(extract_all), -1);
    }
    EXPECT_NE(w.dialog().find(c.said), std::string::npos) << w.dialog();
    EXPECT_EQ(tree("outside"), (std::set<std::string>{"victim.txt"}));
    EXPECT_EQ(read_file("outside/victim.txt"), "keep");
    std::set<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator("real"))
      if (e.is_regular_file() && !e.is_symlink()) written.insert(fs::relative(e.path(), "real").string());
    EXPECT_EQ(written, c.written);
  }
}

// Names that cannot be made files in the tree ("." itself, "sub/.", a file named like
// another entry's folder, control characters) cost only their own entries: the
// extraction goes on and counts them. The folders of a refused name are still made
// for the entries after it that share them.
TEST(ExtractAll, TreeModeGoesOnPastNamesItCannotCreate) {
  Workspace w;
  fs::create_directories("out");
  w.load(pack_bytes({{"a.txt", "a"}, {".", "dot"}, {"maps", "file"}, {"sub/.", "x"}, {"maps/e1m1.bsp", "bsp"},
                     {"deep/er/\x1b[2J", "escape"}, {"deep/er/one.txt", "1"}, {"deep/er/two.txt", "2"}, {"z.txt", "z"}}));
  w.keys(R"(y "out" Enter y Space)");
  ASSERT_EQ(w.run(extract_all), -1);
  EXPECT_NE(w.dialog().find("Phew! Finished extracting."), std::string::npos) << w.dialog();
  EXPECT_NE(w.dialog().find("4 entries not written: no file may be created under their names."), std::string::npos)
      << w.dialog();
  EXPECT_EQ(tree("out"), (std::set<std::string>{"a.txt", "maps/e1m1.bsp", "deep/er/one.txt", "deep/er/two.txt", "z.txt"}));
  EXPECT_EQ(read_file("out/z.txt"), "z");
}

// Entries of equal names (but for case): engines serve the first, so extract-all writes
// the first and counts the others as skipped, in both modes.
TEST(ExtractAll, OfEqualNamesTheFirstIsWritten) {
  for (const char* mode : {"y", "n"}) {
    SCOPED_TRACE(mode);
    Workspace w;
    fs::create_directories("out");
    w.load(pack_bytes({{"maps/e1m1.bsp", "first"}, {"MAPS/E1M1.BSP", "second"}, {"z.txt", "z"}, {"maps/e1m1.bsp", "third"}}));
    w.keys(std::string(R"(y "out" Enter )") + mode + " Space");
    ASSERT_EQ(w.run(extract_all), -1);
    EXPECT_NE(w.dialog().find("2 entries skipped: an earlier entry has the same name."), std::string::npos) << w.dialog();
    const bool tree_mode = mode == std::string("y");
    const std::set<std::string> written = tree_mode ? std::set<std::string>{"maps/e1m1.bsp", "z.txt"}
                                                    : std::set<std::string>{"e1m1.bsp", "z.txt"};
    EXPECT_EQ(tree("out"), written);
    EXPECT_EQ(read_file(tree_mode ? "out/maps/e1m1.bsp" : "out/e1m1.bsp"), "first");
  }
}

// Names that give no file: one ending in a separator names a directory (DOS creates no
// file of it), and control characters would put a terminal escape sequence into a host
// file name. F1 and both modes of F2 write nothing for them and say so.
TEST(Extract, NamesThatGiveNoFileAreRefused) {
  struct Case {
    std::string name;
    std::string said;  // F1's lines on rows 19-21
  };
  const Case cases[] = {
      {"maps/", "Could not create the file maps/\n  Nothing was written: the name ends in a directory separator."},
      {"sound\\", "Could not create the file sound\\\n  Nothing was written: the name ends in a directory separator."},
      {"evil\x1b]0;owned\x07.txt", "Not written, the name holds control characters:\n  evil?]0;owned?.txt"},
      {"a\x7f.txt", "Not written, the name holds control characters:\n  a?.txt"},
      {"dir/tab\there.txt", "Not written, the name holds control characters:\n  dir/tab?here.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* how : {"F1", "F2 flat", "F2 tree"}) {
      SCOPED_TRACE(how);
      Workspace w;
      fs::create_directories("out");
      w.load(pack_bytes({{c.name, "data"}, {"b.dat", "b"}}));
      if (how == std::string("F1")) {
        w.keys("Space");
        ASSERT_EQ(w.run([] { extract_entry(0, 0, 0); }), -1);
        const std::string lines = w.row(19) + "\n" + w.row(20) + "\n" + w.row(21);
        EXPECT_NE(lines.find(c.said), std::string::npos) << w.dialog();
      } else {
        w.keys(std::string(R"(y "out" Enter )") + (how == std::string("F2 tree") ? "y" : "n") + " Space");
        ASSERT_EQ(w.run(extract_all), -1);
        EXPECT_EQ(w.row(20), "  1 entries not written: no file may be created under their names.") << w.dialog();
        std::set<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator("out"))
          if (e.is_regular_file()) files.insert(fs::relative(e.path(), "out").string());
        EXPECT_EQ(files, (std::set<std::string>{"b.dat"}));
      }
      fs::remove_all("needed");
      fs::remove_all("dumps");
      fs::remove_all("out");
      EXPECT_EQ(tree("."), (std::set<std::string>{"pack.pak"}) );
    }
  }
}

TEST(Extract, GraphicAsksForPcxFirst) {
  Workspace w;
  w.load(pack_bytes({{"gfx/a.lmp", "lmpdata"}}));
  w.keys("x F1 dump=asked n Space");
  ASSERT_EQ(w.run([] { extract_entry(0, 0, 0); }), -1);
  EXPECT_EQ(w.dump_row("asked", 17), " This is a graphics file. Do you want to extract it to a PCX? [y/n]");
  EXPECT_EQ(w.file("a.lmp"), "lmpdata");
}

TEST(Extract, FailuresAreReportedAndLeaveNoFile) {
  const std::string data = pattern(10000, 5);
  {
    SCOPED_TRACE("the create fails");
    Workspace w;
    w.load(pack_bytes({{"a.wav", data}}));
    w.keys("Space");
    w.faults().fail_create_at = w.m.files().creates + 1;
    ASSERT_EQ(w.run([] { extract_entry(0, 0, 0); }), -1);
    EXPECT_EQ(w.row(20), "  Could not create the file a.wav");
    EXPECT_EQ(w.row(21), "  Nothing was written.");
    EXPECT_FALSE(fs::exists("a.wav"));
  }
  for (int64_t room : {0, 100, 4096, 9999}) {
    SCOPED_TRACE("room for " + std::to_string(room));
    Workspace w;
    w.load(pack_bytes({{"a.wav", data}}));
    w.keys("Space");
    w.faults().disk_free_bytes = room;
    ASSERT_EQ(w.run([] { extract_entry(0, 0, 0); }), -1);
    EXPECT_EQ(w.row(20), "  Could not write the file a.wav");
    EXPECT_EQ(w.row(21), "  The disk may be full; the unfinished file was deleted.");
    EXPECT_FALSE(fs::exists("a.wav"));
  }
}

// A truncated pack: the entry's record claims more than the file holds.
TEST(Extract, DataBeyondTheEndIsExtractedAsFarAsItGoes) {
  for (size_t present : {size_t(0), size_t(100), size_t(4096), size_t(6000)}) {
    SCOPED_TRACE(present);
    Workspace w;
    const std::string data = pattern(present, 8);
    w.load(PackLayout{.entries = {{"cut.dat", data, {}, 10000}}, .directory_first = true}.bytes());
    w.keys("Space");
    ASSERT_EQ(w.run([] { extract_entry(0, 0, 0); }), -1);
    EXPECT_EQ(w.file("cut.dat"), data) << "no stale buffer bytes";
    EXPECT_EQ(w.row(19), "  Only " + std::to_string(present) + " of 10000 bytes could be read:");
    EXPECT_EQ(w.row(20), "  the entry's data runs past the end of the pack.");
  }
}

// Entries that would leave the base directory are skipped and counted; the others land
// under their paths; nothing is written anywhere else, and the current directory is
// restored.
TEST(ExtractAll, FullPathStaysBelowTheBaseDirectory) {
  Workspace w;
  fs::create_directories("work/out");
  const std::vector<FixtureEntry> entries = {
      {"good/deep/a.txt", "A"},  {"/abs.txt", "B"},        {"\\abs2.txt", "C"},      {"c:evil.txt", "D"},
      {"C:\\evil2.txt", "E"},    {"../up.txt", "F"},       {"a/../../up2.txt", "G"}, {"a\\..\\up3.txt", "H"},
      {"two//slashes.txt", "I"}, {"back\\slash.txt", "J"}, {"plain.txt", "K"},       {"dir/", "L"},
  };
  write_file("work/pack.pak", pack_bytes(entries));
  dos_chdir("work");
  set_pack_path("pack.pak");
  ASSERT_EQ(load_pack("pack.pak").status, -1);
  w.keys(R"(y "out" Enter y dump=end Space)");
  ASSERT_EQ(w.run(extract_all), -1);
  char now[256];
  getcurdir(0, now);
  std::string host = "/" + std::string(now);
  std::replace(host.begin(), host.end(), '\\', '/');
  EXPECT_EQ(host, w.dir.path() + "/work");
  const std::string closing = w.dump_row("end", 19), skipped = w.dump_row("end", 20), refused = w.dump_row("end", 21);
  fs::remove_all("needed");
  fs::remove_all("dumps");
  EXPECT_EQ(tree("."), (std::set<std::string>{"work/pack.pak", "work/out/good/deep/a.txt", "work/out/two/slashes.txt",
                                              "work/out/back/slash.txt", "work/out/plain.txt"}));
  EXPECT_FALSE(fs::exists("/abs.txt"));
  EXPECT_FALSE(fs::exists("/abs2.txt"));
  EXPECT_EQ(read_file("work/out/good/deep/a.txt"), "A");
  EXPECT_EQ(closing, "  Phew! Finished extracting. Press a key...");
  EXPECT_EQ(skipped, "  7 entries skipped: their names lead outside the base directory.");
  EXPECT_EQ(refused, "  1 entries not written: no file may be created under their names.");
}

TEST(ExtractAll, FlatModeAndTheQuestions) {
  Workspace w;
  fs::create_directories("out");
  w.load(pack_bytes({{"sound/a.wav", "first"}, {"music/a.wav", "second"}, {"..\\b.cfg", "b"}, {"..", "x"}}));
  w.keys(R"(y "nowhere" Enter "out" Enter n Space)");
  ASSERT_EQ(w.run(extract_all), -1);
  EXPECT_EQ(tree("out"), (std::set<std::string>{"a.wav", "b.cfg"}));
  EXPECT_EQ(read_file("out/a.wav"), "second");
  EXPECT_EQ(w.row(20), "  1 entries skipped: their names lead outside the base directory.");
  // "." is the directory of the start; N writes nothing.
  w.keys(R"(n Space)");
  ASSERT_EQ(w.run(extract_all), -1);
  EXPECT_EQ(w.row(19), "  Phew! Finished extracting. Press a key...");
}

TEST(ExtractAll, AFailedWriteStopsAndSaysSo) {
  Workspace w;
  fs::create_directories("out");
  w.load(pack_bytes({{"a.dat", pattern(5000, 1)}, {"b.dat", pattern(5000, 2)}, {"c.dat", "c"}}));
  // Room for the check of the whole pack, then another program fills the disk.
  w.keys(R"(y "out" Enter n Space)");
  w.faults().fail_write_at = w.m.files().writes + 3;  // the first block of b.dat
  ASSERT_EQ(w.run(extract_all), -1);
  EXPECT_EQ(tree("out"), (std::set<std::string>{"a.dat"}));
  EXPECT_EQ(w.row(20), "  Could not write the file b.dat") << w.dialog();
  EXPECT_EQ(w.row(22), "  Extraction stopped; the files before it were written.");
  EXPECT_EQ(fs::current_path(), fs::path(w.dir.path()));
}

TEST(RemoveAndRename, LayoutAndFailedWriteBack) {
  const auto entries = sample_entries(3);
  const std::string old = pack_bytes(entries);
  {
    Workspace w;
    w.load(old);
    w.keys("x y");
    ASSERT_EQ(w.run([] { remove_entry(0); }), -1);
    std::string expected = with_dir_length(old, 2 * 64);
    const int32_t d = int32_at(old, 4);
    expected.replace(size_t(d), 128, old.substr(size_t(d) + 64, 128));
    EXPECT_EQ(w.file("pack.pak"), expected);
    EXPECT_EQ(pack_state.count, 2);
    EXPECT_EQ(pack_state.types[0], ET_DAT);
  }
  for (int k : {3, 4}) {
    SCOPED_TRACE("remove, write " + std::to_string(k) + " fails");
    // The new list is on disk behind the old end by then, and stays there.
    Workspace w;
    w.load(old);
    w.keys("y Space");
    w.faults().fail_write_at = w.m.files().writes + k;
    ASSERT_EQ(w.run([] { remove_entry(1); }), -1);
    const auto pak = read_pak(w.file("pack.pak"));
    ASSERT_TRUE(pak);
    EXPECT_TRUE(same_entries(pak->entries, {entries[0], entries[2]}));
    EXPECT_EQ(pak->dir_offset, int32_t(old.size()));
    EXPECT_EQ(pack_state.header.dir_offset, int32_t(old.size()));
    EXPECT_EQ(pack_state.count, 2);
    EXPECT_NE(w.dialog().find("The entry was removed; the directory now lies at the end of the file."), std::string::npos)
        << w.dialog();
  }
  for (int k : {1, 2}) {
    SCOPED_TRACE("remove, write " + std::to_string(k) + " fails");
    Workspace w;
    w.load(old);
    w.keys("y Space");
    w.faults().fail_write_at = w.m.files().writes + k;
    ASSERT_EQ(w.run([] { remove_entry(1); }), -1);
    EXPECT_EQ(w.file("pack.pak"), old);
    ASSERT_EQ(pack_state.count, 3);
    EXPECT_EQ(entry_name(pack_state.entries[1]), entries[1].name);
    EXPECT_NE(w.dialog().find("Could not write the directory of pack.pak"), std::string::npos) << w.dialog();
  }
  {
    Workspace w;
    w.load(old);
    w.keys(R"("maps/b.bsp" Enter)");
    ASSERT_EQ(w.run([] { rename_entry(2); }), -1);
    const std::string now = w.file("pack.pak");
    EXPECT_EQ(now.substr(size_t(int32_at(old, 4)) + 128, 56), "maps/b.bsp" + std::string(46, '\0'));
    EXPECT_EQ(pack_state.types[2], ET_BSP);
  }
  {
    Workspace w;
    w.load(old);
    w.keys(R"("maps/b.bsp" Enter Space)");
    w.faults().fail_write_at = w.m.files().writes + 2;
    ASSERT_EQ(w.run([] { rename_entry(2); }), -1);
    EXPECT_EQ(w.file("pack.pak"), old);
    EXPECT_EQ(entry_name(pack_state.entries[2]), entries[2].name);
    EXPECT_EQ(pack_state.types[2], ET_DAT);
  }
}

}  // namespace
