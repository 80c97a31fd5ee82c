// DOS services over host files; the cache under them and the matching of names have
// tests of their own (host_file_cache_test.cpp, host_listings_test.cpp).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "platform/dos_files.h"
#include "platform/machine.h"
#include "tests/platform/test_support.h"

namespace {

TEST(DosPaths, MapToHostPaths) {
  struct Case {
    const char* dos;
    const char* host;
  };
  const Case cases[] = {
      {"needed\\zeb.fnt", "/cwd/dir/needed/zeb.fnt"},
      {"needed/zeb.fnt", "/cwd/dir/needed/zeb.fnt"},
      {"C:\\QUAKE\\ID1", "/QUAKE/ID1"},
      {"c:/quake\\id1\\pak0.pak", "/quake/id1/pak0.pak"},
      {"D:rel\\x", "/cwd/dir/rel/x"},
      {"\\root.pak", "/root.pak"},
      {"a\\\\b//c", "/cwd/dir/a/b/c"},
      {"..\\up.pak", "/cwd/up.pak"},
      {"..\\..\\..\\..\\top", "/top"},
      {".\\x\\.\\y", "/cwd/dir/x/y"},
      {"C:\\", "/"},
      {"", "/cwd/dir"},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_to_host_path(c.dos, "/cwd/dir"), c.host) << c.dos;
}

TEST(DosFiles, ReadWriteSeekLengthAndCaseInsensitiveNames) {
  TempDir dir;
  Machine m;
  MachineScope s(m);
  ASSERT_EQ(dos_mkdir("Needed"), 0);
  const int16_t h = dos_creat("NEEDED\\Data.Bin");
  ASSERT_GE(h, 5);
  EXPECT_EQ(dos_write(h, "hello world", 11), 11);
  EXPECT_EQ(dos_read(h, nullptr, 1), -1);  // created write-only
  dos_close(h);
  EXPECT_EQ(read_file(dir.file("Needed/Data.Bin")), "hello world");

  const int16_t r = dos_open("needed\\DATA.BIN", DOS_READ_WRITE);
  ASSERT_GE(r, 0);
  EXPECT_EQ(dos_filelength(r), 11);
  EXPECT_EQ(dos_lseek(r, 6, DOS_SEEK_SET), 6);
  char buffer[16] = {};
  EXPECT_EQ(dos_read(r, buffer, 16), 5);
  EXPECT_STREQ(buffer, "world");
  EXPECT_EQ(dos_tell(r), 11);
  EXPECT_EQ(dos_read(r, buffer, 16), 0);
  EXPECT_EQ(dos_lseek(r, 20, DOS_SEEK_SET), 20);
  EXPECT_EQ(dos_write(r, "!", 1), 1);
  EXPECT_EQ(dos_filelength(r), 21);
  EXPECT_EQ(dos_close(r), 0);
  EXPECT_EQ(dos_close(r), -1);
  EXPECT_EQ(m.files().open_count(), 0);
}

TEST(DosFiles, ReadAheadStaysCoherentWithSeeksAndWrites) {
  TempDir dir;
  std::string data(300000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + i / 1000);
  write_file(dir.file("pack.pak"), data);
  Machine m;
  MachineScope s(m);
  const int16_t h = dos_open("pack.pak", DOS_READ_WRITE);
  char buffer[4096];
  ASSERT_EQ(dos_read(h, buffer, 100), 100);
  EXPECT_EQ(std::string(buffer, 100), data.substr(0, 100));
  EXPECT_EQ(dos_tell(h), 100);  // not where the host's read-ahead went
  ASSERT_EQ(dos_write(h, "XYZ", 3), 3);  // lands at 100
  ASSERT_EQ(dos_read(h, buffer, 10), 10);
  EXPECT_EQ(std::string(buffer, 10), data.substr(103, 10));
  EXPECT_EQ(dos_lseek(h, 200000, DOS_SEEK_SET), 200000);
  ASSERT_EQ(dos_read(h, buffer, 4096), 4096);
  EXPECT_EQ(std::string(buffer, 4096), data.substr(200000, 4096));
  EXPECT_EQ(dos_lseek(h, -4096, DOS_SEEK_CUR), 200000);
  EXPECT_EQ(dos_lseek(h, 0, DOS_SEEK_END), 300000);
  EXPECT_EQ(dos_read(h, buffer, 10), 0);
  // Writes held behind reach the host before a commit returns, in their order.
  data.replace(100, 3, "XYZ");
  ASSERT_EQ(dos_lseek(h, 1000, DOS_SEEK_SET), 1000);
  for (int k = 0; k < 100; ++k) {
    std::memset(buffer, 'a' + k % 26, sizeof buffer);
    ASSERT_EQ(dos_write(h, buffer, sizeof buffer), int32_t(sizeof buffer));
    data.replace(1000 + k * sizeof buffer, sizeof buffer, sizeof buffer, char('a' + k % 26));
  }
  EXPECT_EQ(dos_commit(h), 0);
  EXPECT_EQ(read_file(dir.file("pack.pak")), data);
  // ... and while the program waits, without a commit.
  ASSERT_EQ(dos_write(h, "tail", 4), 4);
  data.replace(1000 + 100 * sizeof buffer, 4, "tail");
  m.idle_until(m.now() + 1);
  EXPECT_EQ(read_file(dir.file("pack.pak")), data);
  dos_close(h);
  EXPECT_EQ(read_file(dir.file("pack.pak")), data);
}

// A seek inside what was read ahead keeps the buffer and reads on from the new
// position, backwards and forwards, at every offset within a cache line (the buffer
// places the bytes as the file does); a write through another handle on the same file
// is read afterwards, and a file cut short gives no bytes from before the cut.
TEST(DosFiles, SeeksInsideTheReadAheadReadTheFileAsItIs) {
  TempDir dir;
  std::string data(200000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 13 + i / 251);
  write_file(dir.file("pack.pak"), data);
  Machine m;
  MachineScope s(m);
  const int16_t h = dos_open("pack.pak", DOS_READ);
  char buffer[4096];
  for (int32_t start : {0, 1, 63, 64, 65, 5000, 4999, 100, 131071, 131072, 131073, 199990}) {
    SCOPED_TRACE(start);
    ASSERT_EQ(dos_lseek(h, start, DOS_SEEK_SET), start);
    const int32_t want = std::min<int32_t>(4096, int32_t(data.size()) - start);
    ASSERT_EQ(dos_read(h, buffer, 4096), want);
    EXPECT_EQ(std::string(buffer, size_t(want)), data.substr(size_t(start), size_t(want)));
    EXPECT_EQ(dos_tell(h), start + want);
    EXPECT_EQ(dos_lseek(h, -want / 2, DOS_SEEK_CUR), start + want - want / 2);
    ASSERT_EQ(dos_read(h, buffer, 10), std::min(10, want / 2));
    EXPECT_EQ(std::string(buffer, size_t(std::min(10, want / 2))), data.substr(size_t(start + want - want / 2), size_t(std::min(10, want / 2))));
  }

  const int16_t w = dos_open("PACK.PAK", DOS_READ_WRITE);
  ASSERT_EQ(dos_lseek(h, 1000, DOS_SEEK_SET), 1000);
  ASSERT_EQ(dos_read(h, buffer, 10), 10);
  ASSERT_EQ(dos_lseek(w, 1005, DOS_SEEK_SET), 1005);
  ASSERT_EQ(dos_write(w, "NEW", 3), 3);
  ASSERT_EQ(dos_commit(w), 0);
  ASSERT_EQ(dos_lseek(h, 1000, DOS_SEEK_SET), 1000);
  ASSERT_EQ(dos_read(h, buffer, 10), 10);
  EXPECT_EQ(std::string(buffer, 10), data.substr(1000, 5) + "NEW" + data.substr(1008, 2));
  ASSERT_EQ(dos_chsize(w, 1004), 0);
  ASSERT_EQ(dos_lseek(h, 1000, DOS_SEEK_SET), 1000);
  EXPECT_EQ(dos_read(h, buffer, 10), 4);
  dos_close(w);
  dos_close(h);
}

// A run of writes long enough to be sent on to the disk early, then a write back inside
// it and one after a gap: the file holds every byte as last written.
TEST(DosFiles, LongRunsOfWritesKeepTheirBytes) {
  TempDir dir;
  Machine m;
  MachineScope s(m);
  const int16_t h = dos_creat("long.bin");
  ASSERT_GE(h, 0);
  std::string expected;
  char block[4096];
  for (int k = 0; k < 2600; ++k) {  // 10.6 MB
    std::memset(block, 'a' + k % 26, sizeof block);
    ASSERT_EQ(dos_write(h, block, sizeof block), int32_t(sizeof block));
    expected.append(block, sizeof block);
  }
  ASSERT_EQ(dos_lseek(h, 1000000, DOS_SEEK_SET), 1000000);
  ASSERT_EQ(dos_write(h, "inside", 6), 6);
  expected.replace(1000000, 6, "inside");
  ASSERT_EQ(dos_lseek(h, 12000000, DOS_SEEK_SET), 12000000);
  ASSERT_EQ(dos_write(h, "after", 5), 5);
  expected.resize(12000000, '\0');
  expected += "after";
  EXPECT_EQ(dos_commit(h), 0);
  EXPECT_EQ(dos_close(h), 0);
  EXPECT_EQ(read_file(dir.file("long.bin")), expected);
}

// Names are matched without case through listings the machine keeps per directory: a
// file it makes, renames or deletes, and one that another program makes meanwhile, are
// found (or not) as they are now.
TEST(DosFiles, NameMatchingFollowsChangesToADirectory) {
  TempDir dir;
  Machine m;
  MachineScope s(m);
  ASSERT_EQ(dos_mkdir("Tree"), 0);
  EXPECT_EQ(dos_open("tree\\a.dat", DOS_READ), -1);  // the listing of Tree is made
  int16_t h = dos_creat("TREE\\A.Dat");
  ASSERT_GE(h, 0);
  dos_close(h);
  h = dos_open("tree\\a.dat", DOS_READ);
  EXPECT_GE(h, 0);
  dos_close(h);
  EXPECT_EQ(m.files().host_path("tree\\a.dat"), dir.file("Tree/A.Dat"));
  ASSERT_EQ(dos_rename("tree\\a.dat", "tree\\B.dat"), 0);
  EXPECT_EQ(dos_open("TREE\\A.DAT", DOS_READ), -1);
  EXPECT_EQ(m.files().host_path("tree\\b.DAT"), dir.file("Tree/B.dat"));
  ASSERT_EQ(dos_unlink("tree\\b.dat"), 0);
  EXPECT_EQ(dos_open("tree\\b.dat", DOS_READ), -1);
  ASSERT_EQ(dos_mkdir("tree\\Sub"), 0);
  EXPECT_EQ(dos_chdir("TREE\\SUB"), 0);
  EXPECT_EQ(dos_chdir(dir.path().c_str()), 0);
  // Made by another program, a second later as the directory's times tell.
  write_file(dir.file("Tree/Other.Dat"), "x");
  struct stat st;
  ASSERT_EQ(::stat(dir.file("Tree").c_str(), &st), 0);
  const timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("Tree").c_str(), later, 0), 0);
  h = dos_open("tree\\other.dat", DOS_READ);
  EXPECT_GE(h, 0);
  dos_close(h);
  // The same in a directory the machine made, whose listing it never read.
  EXPECT_EQ(dos_open("tree\\sub\\late.dat", DOS_READ), -1);
  write_file(dir.file("Tree/Sub/Late.Dat"), "y");
  ASSERT_EQ(::stat(dir.file("Tree/Sub").c_str(), &st), 0);
  const timespec sub_later[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("Tree/Sub").c_str(), sub_later, 0), 0);
  h = dos_open("tree\\sub\\late.dat", DOS_READ);
  EXPECT_GE(h, 0);
  dos_close(h);
}

// Function 60h: the full path with links resolved and names as found, or as given for
// a file still to be made; the directories' full paths the machine keeps follow a link
// that is pointed elsewhere.
TEST(DosFiles, TruenameResolvesCaseLinksAndFilesStillToBeMade) {
  TempDir dir;
  char real[PATH_MAX];
  ASSERT_NE(::realpath(dir.path().c_str(), real), nullptr);
  std::string base = std::string("C:") + real;
  std::replace(base.begin(), base.end(), '/', '\\');
  std::filesystem::create_directories("Real/Sub");
  std::filesystem::create_directories("Other/Sub");
  write_file("Real/Sub/File.Dat", "x");
  ASSERT_EQ(::symlink("Real", "link"), 0);
  ASSERT_EQ(::symlink("Real/Sub/File.Dat", "filelink"), 0);
  ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
  Machine m;
  MachineScope s(m);
  struct Case {
    const char* path;
    std::string truename;  // empty: refused
  };
  const Case cases[] = {
      {"Real\\Sub\\File.Dat", base + "\\Real\\Sub\\File.Dat"},
      {".\\real\\.\\SUB\\..\\sub\\file.dat", base + "\\Real\\Sub\\File.Dat"},
      {"link\\sub\\file.dat", base + "\\Real\\Sub\\File.Dat"},
      {"FILELINK", base + "\\Real\\Sub\\File.Dat"},
      {"link\\sub\\new.dat", base + "\\Real\\Sub\\new.dat"},
      {"dangling", base + "\\dangling"},
      {"missing\\x.dat", ""},
  };
  char name[256];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.truename.empty()) {
      EXPECT_EQ(dos_truename(c.path, name), -1);
    } else {
      ASSERT_EQ(dos_truename(c.path, name), 0);
      EXPECT_EQ(std::string(name), c.truename);
    }
  }
  ASSERT_EQ(::unlink("link"), 0);
  ASSERT_EQ(::symlink("Other", "link"), 0);
  ASSERT_EQ(dos_truename("link\\sub\\new.dat", name), 0);
  EXPECT_EQ(std::string(name), base + "\\Other\\Sub\\new.dat");
}

// Outside data names files that must not lead elsewhere: the no-link calls follow no
// link below the current directory (found as spelt or by matching case), while the
// current directory itself may be one; the plain calls still follow links. Both ways
// of opening without links: in one host call, and directory by directory.
TEST(DosFiles, NoLinkCallsRefuseLinksBelowTheCurrentDirectory) {
  for (const bool walk : {false, true}) {
    SCOPED_TRACE(walk ? "directory by directory" : "in one call");
    TempDir dir;
    std::filesystem::create_directories("outside");
    std::filesystem::create_directories("base/real/deep");
    write_file("outside/victim.txt", "keep");
    ASSERT_EQ(::symlink("../outside", "base/MAPS"), 0);
    ASSERT_EQ(::symlink("../outside/victim.txt", "base/file.txt"), 0);
    ASSERT_EQ(::symlink("../outside/new.txt", "base/dangling.txt"), 0);
    ASSERT_EQ(::symlink("../../outside", "base/real/up"), 0);
    ASSERT_EQ(::symlink("base", "chosen"), 0);
    Machine m;
    MachineScope s(m);
    m.files().faults.walk_each_directory = walk;
    ASSERT_EQ(dos_chdir("chosen"), 0);  // the folder the user named may be a link
    struct Case {
      const char* path;
      int error;  // 0: created
    };
    const Case cases[] = {
        {"file.txt", DOS_ERROR_LINK},          {"FILE.TXT", DOS_ERROR_LINK},
        {"dangling.txt", DOS_ERROR_LINK},      {"maps\\victim.txt", DOS_ERROR_LINK},
        {"MAPS\\sub\\x.txt", DOS_ERROR_LINK},  {"real\\up\\new.txt", DOS_ERROR_LINK},
        {"real\\fine.txt", 0},                {"real\\deep\\deeper.txt", 0},
        {"plain.txt", 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      const int16_t h = dos_creat_nolink(c.path);
      if (c.error) {
        EXPECT_EQ(h, -1);
        EXPECT_EQ(dos_extended_error(), c.error);
      } else {
        ASSERT_GE(h, 0);
        EXPECT_EQ(dos_write(h, "new", 3), 3);
        dos_close(h);
      }
    }
    EXPECT_EQ(read_file("outside/victim.txt"), "keep");
    EXPECT_FALSE(std::filesystem::exists("outside/new.txt"));
    EXPECT_EQ(read_file("base/real/fine.txt"), "new");
    EXPECT_EQ(read_file("base/real/deep/deeper.txt"), "new");
    EXPECT_EQ(dos_chdir_nolink("maps"), -1);
    EXPECT_EQ(dos_extended_error(), DOS_ERROR_LINK);
    EXPECT_EQ(dos_chdir_nolink("real\\up"), -1);
    EXPECT_EQ(dos_extended_error(), DOS_ERROR_LINK);
    ASSERT_EQ(dos_chdir_nolink("REAL"), 0);
    ASSERT_EQ(dos_chdir_nolink("deep"), 0);
    ASSERT_EQ(dos_chdir("..\\..\\maps"), 0);  // the plain call follows the link
    char here[256];
    getcurdir(0, here);
    EXPECT_NE(std::string(here).find("MAPS"), std::string::npos);
    // A link is not removed as if it were the file.
    EXPECT_EQ(dos_unlink("..\\file.txt"), -1);
    EXPECT_EQ(dos_extended_error(), DOS_ERROR_LINK);
    EXPECT_TRUE(std::filesystem::is_symlink("base/file.txt"));
  }
}

// The open file by any name: a create never cuts it, and dos_same_file knows it by its
// identity, through another case, a symbolic link or a hard link.
TEST(DosFiles, AFileOpenOnAHandleIsKnownByAnyNameAndNeverCut) {
  TempDir dir;
  write_file("Pack.pak", "PACKdata");
  write_file("other.pak", "other");
  ASSERT_EQ(::link("Pack.pak", "hard.pak"), 0);
  ASSERT_EQ(::symlink("Pack.pak", "soft.pak"), 0);
  Machine m;
  MachineScope s(m);
  const int16_t pack = dos_open("pack.pak", DOS_READ);
  ASSERT_GE(pack, 0);
  for (const char* name : {"PACK.PAK", "hard.pak", "soft.pak", ".\\HARD.PAK"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dos_same_file(name, pack), 1);
    EXPECT_EQ(dos_creat(name), -1);
    EXPECT_EQ(dos_extended_error(), DOS_ERROR_SHARING);
  }
  EXPECT_EQ(dos_same_file("other.pak", pack), 0);
  EXPECT_EQ(dos_same_file("missing.pak", pack), 0);
  EXPECT_EQ(read_file("Pack.pak"), "PACKdata");
  const int16_t other = dos_creat("other.pak");  // a file open nowhere is cut as before
  ASSERT_GE(other, 0);
  dos_close(other);
  EXPECT_EQ(read_file("other.pak"), "");
  // Function 5Bh makes only what is not there, links included.
  EXPECT_EQ(dos_creat_new("other.pak"), -1);
  EXPECT_EQ(dos_extended_error(), DOS_ERROR_FILE_EXISTS);
  ASSERT_EQ(::symlink("nowhere.pak", "dangling.pak"), 0);
  EXPECT_EQ(dos_creat_new("dangling.pak"), -1);
  EXPECT_FALSE(std::filesystem::exists("nowhere.pak"));
  const int16_t fresh = dos_creat_new("fresh.pak");
  EXPECT_GE(fresh, 0);
  dos_close(fresh);
}

// Deny-write sharing holds across machines (two programs on one file) until the first
// closes it; a read-only open is still allowed.
TEST(DosFiles, DenyWriteSharingHoldsAcrossPrograms) {
  TempDir dir;
  write_file("pack.pak", "PACK");
  Machine first, second;
  int16_t held = -1;
  {
    MachineScope s(first);
    held = dos_open("pack.pak", DOS_READ_WRITE | DOS_DENY_WRITE);
    ASSERT_GE(held, 0);
  }
  {
    MachineScope s(second);
    EXPECT_EQ(dos_open("pack.pak", DOS_READ_WRITE | DOS_DENY_WRITE), -1);
    EXPECT_EQ(dos_extended_error(), DOS_ERROR_SHARING);
    const int16_t reader = dos_open("pack.pak", DOS_READ);
    EXPECT_GE(reader, 0);
    dos_close(reader);
  }
  {
    MachineScope s(first);
    dos_close(held);
  }
  MachineScope s(second);
  EXPECT_GE(dos_open("pack.pak", DOS_READ_WRITE | DOS_DENY_WRITE), 0);
}

// Function 42h takes the offset as a 32-bit number: a position before the start wraps
// to near 4 GB, where reads give 0 bytes (never the bytes at the old position) and a
// write finds no room; a position past the end reads 0 bytes; a seek from there back
// into the file works.
TEST(DosFiles, SeekPositionsAsDosKeepsThem) {
  TempDir dir;
  write_file(dir.file("f.bin"), "0123456789");
  Machine m;
  MachineScope s(m);
  const int16_t h = dos_open("f.bin", DOS_READ_WRITE);
  char buffer[16];
  struct Case {
    int32_t offset;
    int whence;
    int32_t position;
  };
  const Case cases[] = {
      {-64, DOS_SEEK_SET, -64},      {-1, DOS_SEEK_SET, -1},         {INT32_MIN, DOS_SEEK_SET, INT32_MIN},
      {-11, DOS_SEEK_END, -1},       {-20, DOS_SEEK_CUR, -15},       {100, DOS_SEEK_SET, 100},
      {INT32_MAX, DOS_SEEK_SET, INT32_MAX}, {5, DOS_SEEK_END, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(c.whence));
    ASSERT_EQ(dos_lseek(h, 4, DOS_SEEK_SET), 4);
    ASSERT_EQ(dos_read(h, buffer, 1), 1);
    EXPECT_EQ(dos_lseek(h, c.offset, c.whence), c.position);
    EXPECT_EQ(dos_read(h, buffer, 4), 0);
    if (c.position < 0) {
      EXPECT_EQ(dos_tell(h), c.position);
      EXPECT_EQ(dos_write(h, "x", 1), -1);
    }
    EXPECT_EQ(read_file(dir.file("f.bin")), "0123456789");
  }
  // Back from near 4 GB into the file, relative to where the handle stands.
  ASSERT_EQ(dos_lseek(h, -2, DOS_SEEK_SET), -2);
  EXPECT_EQ(dos_lseek(h, 5, DOS_SEEK_CUR), 3);
  ASSERT_EQ(dos_read(h, buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "34");
  dos_close(h);
}

TEST(DosFiles, RefusesDirectoriesMissingFilesAndReadOnlyFilesForWriting) {
  TempDir dir;
  Machine m;
  MachineScope s(m);
  dos_mkdir("sub");
  EXPECT_EQ(dos_open("sub", DOS_READ), -1);
  EXPECT_EQ(dos_open("missing.pak", DOS_READ), -1);
  write_file(dir.file("ro.pak"), "PACK");
  ::chmod(dir.file("ro.pak").c_str(), 0444);
  EXPECT_EQ(dos_open("ro.pak", DOS_READ_WRITE), -1);
  EXPECT_EQ(dos_creat("ro.pak"), -1);
  const int16_t h = dos_open("ro.pak", DOS_READ);
  EXPECT_GE(h, 0);
  dos_close(h);
  write_file(dir.file("secret"), "x");
  ::chmod(dir.file("secret").c_str(), 0200);
  EXPECT_EQ(dos_open("secret", DOS_READ), -1);
}

TEST(DosFiles, CurrentDirectoryAndDrive) {
  TempDir dir;
  Machine m;
  MachineScope s(m);
  EXPECT_EQ(getdisk(), 2);
  dos_mkdir("quake");
  ASSERT_EQ(dos_chdir("QUAKE"), 0);
  char cwd[256];
  getcurdir(0, cwd);
  std::string expected = dir.path().substr(1) + "\\quake";
  for (char& c : expected)
    if (c == '/') c = '\\';
  EXPECT_EQ(std::string(cwd), expected);
  write_file(dir.file("quake/pak0.pak"), "x");
  const int16_t h = dos_open("pak0.pak", DOS_READ);
  EXPECT_GE(h, 0);
  dos_close(h);
  EXPECT_EQ(dos_chdir("nowhere"), -1);
}

TEST(DosFiles, FreeSpaceFiguresNeverWrapIn32Bits) {
  TempDir dir;
  Machine m;
  MachineScope s(m);
  for (int64_t free_bytes : {int64_t(-1), int64_t(0), int64_t(1) << 20, int64_t(10) << 40}) {
    m.files().faults.disk_free_bytes = free_bytes;
    dfree d;
    getdfree(0, &d);
    ASSERT_NE(d.df_sclus, 0xFFFFu);
    const uint64_t product = uint64_t(d.df_avail) * d.df_bsec * d.df_sclus;
    EXPECT_LE(product, uint64_t(INT32_MAX)) << free_bytes;
    EXPECT_LE(uint64_t(d.df_total) * d.df_bsec * d.df_sclus, uint64_t(INT32_MAX));
    if (free_bytes >= 0) {
      EXPECT_LE(product, uint64_t(free_bytes)) << free_bytes;
    }
    if (free_bytes > INT32_MAX) {
      EXPECT_GT(product, uint64_t(INT32_MAX) - d.df_bsec * d.df_sclus);  // capped, not wrapped
    }
  }
  dfree bad;
  getdfree(30, &bad);
  EXPECT_EQ(bad.df_sclus, 0xFFFFu);
}

TEST(DosFiles, InjectedFaults) {
  TempDir dir;
  Machine m;
  MachineScope s(m);
  m.files().faults.fail_write_at = 2;
  const int16_t h = dos_creat("out.bin");
  EXPECT_EQ(dos_write(h, "ab", 2), 2);
  EXPECT_EQ(dos_write(h, "cd", 2), -1);
  EXPECT_EQ(dos_write(h, "ef", 2), 2);
  dos_close(h);
  EXPECT_EQ(read_file(dir.file("out.bin")), "abef");
  // Room for 3 bytes: the writes are held behind, and the close, which gives them to
  // the host, finds the disk full; what fitted is in the file.
  m.files().faults.disk_free_bytes = 3;
  const int16_t g = dos_creat("full.bin");
  EXPECT_EQ(dos_write(g, "abcdef", 6), 6);
  EXPECT_EQ(dos_write(g, "x", 1), 1);
  EXPECT_EQ(dos_close(g), -1);
  EXPECT_EQ(read_file(dir.file("full.bin")), "abc");
  EXPECT_EQ(m.files().faults.disk_free_bytes, 0);
  m.files().faults.fail_create_at = m.files().creates + 1;
  EXPECT_EQ(dos_creat("never.bin"), -1);
}

// A full disk fails the same calls whichever way it is full: the machine's free-space
// fault, the host's file size limit, or (where the test may mount one) a small real file
// system. Writes held behind succeed; the failure shows at the write that fills the
// write-behind buffer, or at the next seek, commit or close. A created file stays failed
// (it is thrown away); an opened pack reports the failure once and can then be put back.
TEST(DosFiles, AFullDiskFailsTheCallsTheHostWould) {
  enum Full { FREE_SPACE_FAULT, FILE_SIZE_LIMIT, SMALL_FILE_SYSTEM };
  for (const Full full : {FREE_SPACE_FAULT, FILE_SIZE_LIMIT, SMALL_FILE_SYSTEM}) {
    SCOPED_TRACE(full == FREE_SPACE_FAULT ? "free-space fault" : full == FILE_SIZE_LIMIT ? "file size limit" : "small file system");
    TempDir dir;
    std::filesystem::create_directories("disk");
    if (full == SMALL_FILE_SYSTEM && (::geteuid() != 0 || ::mount("tmpfs", "disk", "tmpfs", 0, "size=64k") != 0)) {
      std::printf("a small tmpfs cannot be mounted here (needs root): that case is left out\n");
      continue;
    }
    struct Unmount {
      bool mounted;
      ~Unmount() {
        if (mounted) ::umount("disk");
      }
    } unmount{full == SMALL_FILE_SYSTEM};
    write_file("disk/pack.pak", std::string(1000, 'p'));
    Machine m;
    MachineScope s(m);
    struct Limit {
      struct rlimit old;
      void (*old_handler)(int);
      Limit() {
        ::getrlimit(RLIMIT_FSIZE, &old);
        old_handler = ::signal(SIGXFSZ, SIG_IGN);
      }
      ~Limit() {
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, old_handler);
      }
    } limit;
    // Room for `bytes` more in a file of `size` bytes (the small file system has its own).
    auto room = [&](int64_t size, int64_t bytes) {
      if (full == FREE_SPACE_FAULT) m.files().faults.disk_free_bytes = bytes;
      if (full == FILE_SIZE_LIMIT) {
        struct rlimit smaller = limit.old;
        smaller.rlim_cur = rlim_t(size + bytes);
        ::setrlimit(RLIMIT_FSIZE, &smaller);
      }
    };
    char block[4096];
    std::memset(block, 'd', sizeof block);

    room(0, 20000);
    const int16_t out = dos_creat("disk\\out.bin");
    ASSERT_GE(out, 0);
    for (int k = 1; k <= 70; ++k) {
      // 64 blocks fill the write-behind buffer (256 KiB): that write gives them to the host.
      EXPECT_EQ(dos_write(out, block, sizeof block), k < 64 ? 4096 : -1) << "write " << k;
    }
    EXPECT_EQ(dos_commit(out), -1);
    EXPECT_EQ(dos_close(out), -1);
    const std::string landed = read_file(dir.file("disk/out.bin"));
    if (full == SMALL_FILE_SYSTEM) {
      EXPECT_GT(landed.size(), 0u);
      EXPECT_LT(landed.size(), 65536u);
    } else {
      EXPECT_EQ(landed.size(), 20000u);
    }
    EXPECT_EQ(landed, std::string(landed.size(), 'd'));
    EXPECT_EQ(dos_unlink("disk\\out.bin"), 0);

    room(1000, 20000);
    const int16_t pack = dos_open("disk\\pack.pak", DOS_READ_WRITE);
    ASSERT_GE(pack, 0);
    ASSERT_EQ(dos_lseek(pack, 1000, DOS_SEEK_SET), 1000);
    for (int k = 1; k <= 20; ++k) EXPECT_EQ(dos_write(pack, block, sizeof block), 4096) << "write " << k;
    EXPECT_EQ(dos_lseek(pack, 0, DOS_SEEK_SET), -1);  // the held writes reach the host here
    EXPECT_EQ(dos_chsize(pack, 1000), 0);              // reported once: putting it back works
    EXPECT_EQ(dos_lseek(pack, 0, DOS_SEEK_SET), 0);
    EXPECT_EQ(dos_write(pack, "PACK", 4), 4);
    EXPECT_EQ(dos_close(pack), 0);
    EXPECT_EQ(read_file(dir.file("disk/pack.pak")), "PACK" + std::string(996, 'p'));
  }
}

// The machine's environment is what it is given, never the host's: a BLASTER or other
// variable on the developer's machine changes nothing a test sees.
TEST(Environment, IsGivenNotTakenFromTheHost) {
  ::setenv("BLASTER", "A240 I7 D3", 1);
  ::setenv("ZEB_TEST_HOST_ONLY", "leaked", 1);
  struct Case {
    std::map<std::string, std::string> given;
    std::string blaster_setting;
    const char* blaster;  // nullptr: none
  } cases[] = {
      {{}, "A220 I5 D1 T3", "A220 I5 D1 T3"},                              // the card's own
      {{{"BLASTER", "A280 I10 D5"}}, "A220 I5 D1 T3", "A280 I10 D5"},      // given wins
      {{}, "", nullptr},                                                   // --blaster=none
      {{{"PATH", "C:\\DOS"}}, "A220 I5 D1 T3", "A220 I5 D1 T3"},
  };
  for (const Case& c : cases) {
    MachineConfig config;
    config.environment = c.given;
    config.blaster = c.blaster_setting;
    Machine m(config);
    MachineScope s(m);
    if (c.blaster) {
      ASSERT_NE(dos_getenv("BLASTER"), nullptr);
      EXPECT_STREQ(dos_getenv("BLASTER"), c.blaster);
    } else {
      EXPECT_EQ(dos_getenv("BLASTER"), nullptr);
    }
    EXPECT_EQ(dos_getenv("ZEB_TEST_HOST_ONLY"), nullptr);
    for (const auto& [name, value] : c.given) EXPECT_STREQ(dos_getenv(name.c_str()), value.c_str());
  }
  ::unsetenv("BLASTER");
  ::unsetenv("ZEB_TEST_HOST_ONLY");
}

TEST(Exit, EndsTheRunWithItsStatus) {
  Machine m;
  MachineScope s(m);
  try {
    dos_exit(4);
    FAIL();
  } catch (const MachineExit& e) {
    EXPECT_EQ(e.status, 4);
    EXPECT_TRUE(e.reason.empty());
  }
}

}  // namespace
