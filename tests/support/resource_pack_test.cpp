// The resource archive and the support-file readers: disk first, then the archive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/machine.h"
#include "support/resource_pack.h"
#include "tests/platform/test_support.h"
#include "tests/support/resource_fixture.h"

namespace {

class ResourceArchive : public testing::Test {
 protected:
  void SetUp() override { reset_resource_pack(); }
  void open_archive(const std::string& bytes) {
    write_file("zeb.tpk", bytes);
    ASSERT_EQ(open_resource_pack("zeb.tpk"), 1);
  }
  void put_on_disk(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(dir.file("needed"));
    write_file(dir.file(name), bytes);
  }
  TempDir dir;  // before the machine: its DOS layer takes the current directory
  Machine m;
  MachineScope scope{m};
};

std::string pattern(size_t n, int seed) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += char(i * 13 + seed);
  return s;
}

// A buffer with a guard zone behind the part a reader may fill.
struct Guarded {
  static constexpr size_t GUARD = 64;
  explicit Guarded(size_t n) : capacity(n), bytes(n + GUARD, '\xEE') {}
  void* data() { return bytes.data(); }
  std::string filled() const { return bytes.substr(0, capacity); }
  bool guard_intact() const { return bytes.substr(capacity) == std::string(GUARD, '\xEE'); }
  size_t capacity;
  std::string bytes;
};

TEST_F(ResourceArchive, OpensOnceAndClosesOnce) {
  EXPECT_EQ(open_resource_pack("zeb.tpk"), 0) << "no such file";
  write_file("zeb.tpk", resource_archive({{"needed\\a", "x"}}));
  EXPECT_EQ(open_resource_pack("ZEB.TPK"), 1);
  EXPECT_EQ(open_resource_pack("zeb.tpk"), 0) << "already loaded";
  EXPECT_EQ(m.files().open_count(), 1);
  EXPECT_EQ(needed_file_exists("needed\\a"), 1) << "the first archive stays loaded";
  EXPECT_EQ(close_resource_pack(), 1);
  EXPECT_EQ(close_resource_pack(), 0);
  EXPECT_EQ(m.files().open_count(), 0);
  EXPECT_EQ(needed_file_exists("needed\\a"), 0) << "a closed archive serves nothing";
}

// A refused header leaves no handle open behind it.
TEST_F(ResourceArchive, RefusedHeaderClosesTheFile) {
  for (const std::string& bytes : {resource_archive({{"needed\\a", "x"}}, -1, "TAVRENPACX"),
                                   resource_archive({{"needed\\a", "x"}}, -1, "tavrenpack"), std::string("TAVREN")}) {
    write_file("zeb.tpk", bytes);
    EXPECT_EQ(open_resource_pack("zeb.tpk"), 0);
    EXPECT_EQ(m.files().open_count(), 0);
    EXPECT_EQ(resource_pack.resource_loaded, 0);
    EXPECT_EQ(needed_file_exists("needed\\a"), 0);
  }
}

TEST_F(ResourceArchive, DiskWinsOverTheArchive) {
  open_archive(resource_archive({{"needed\\zeb.pal", pattern(768, 1)}}));
  put_on_disk("needed/zeb.pal", pattern(768, 2));
  Guarded b(768);
  EXPECT_EQ(load_needed_file("needed\\zeb.pal", b.data(), b.capacity), 1);
  EXPECT_EQ(b.filled(), pattern(768, 2));
  EXPECT_EQ(load_needed_part("needed\\zeb.pal", b.data(), b.capacity, 10, 5), 1);
  EXPECT_EQ(b.filled().substr(0, 5), pattern(768, 2).substr(10, 5));
  std::filesystem::resize_file(dir.file("needed/zeb.pal"), 100);
  EXPECT_EQ(needed_file_size("needed\\zeb.pal"), 100);
  EXPECT_EQ(m.files().open_count(), 1) << "only the archive stays open";
}

// Names compare without regard to the case of a to z, on disk and in the archive.
TEST_F(ResourceArchive, NamesIgnoreCase) {
  open_archive(resource_archive({{"needed\\zeb.pal", pattern(768, 3)}, {"needed\\\xE4.bin", "x"}}));
  put_on_disk("needed/disk.bin", "disk");
  Guarded b(768);
  EXPECT_EQ(load_needed_file("NEEDED\\ZEB.PAL", b.data(), b.capacity), 1);
  EXPECT_EQ(b.filled(), pattern(768, 3));
  EXPECT_EQ(needed_file_size("Needed\\Disk.BIN"), 4);
  EXPECT_EQ(needed_file_exists("needed\\\x8E.bin"), 0) << "80h and up have no case";
  EXPECT_EQ(needed_file_exists("needed\\\xE4.bin"), 1);
  EXPECT_EQ(needed_file_exists("needed\\zeb.pa"), 0) << "whole names only";
  EXPECT_EQ(needed_file_exists("needed\\zeb.pal2"), 0);
}

TEST_F(ResourceArchive, LaterOfTwoMembersWins) {
  open_archive(resource_archive({{"needed\\dup", "first"}, {"needed\\other", "o"}, {"NEEDED\\DUP", "second!"}}));
  Guarded b(16);
  EXPECT_EQ(load_needed_file("needed\\dup", b.data(), b.capacity), 1);
  EXPECT_EQ(b.filled().substr(0, 8), "second!\xEE");
  EXPECT_EQ(needed_file_size("needed\\dup"), 7);
}

TEST_F(ResourceArchive, PartsAtAnOffsetOfAMember) {
  const std::string logo = pattern(1000, 5);
  open_archive(resource_archive({{"needed\\a", "aaaa"}, {"needed\\zeblogo.pcx", logo}}));
  Guarded b(128);
  EXPECT_EQ(load_needed_part("needed\\zeblogo.pcx", b.data(), b.capacity, 0, 128), 1);
  EXPECT_EQ(b.filled(), logo.substr(0, 128));
  EXPECT_EQ(load_needed_part("needed\\zeblogo.pcx", b.data(), b.capacity, 872, 128), 1);
  EXPECT_EQ(b.filled(), logo.substr(872, 128));
  // A count above the buffer is cut to it, in the archive and on disk.
  EXPECT_EQ(load_needed_part("needed\\zeblogo.pcx", b.data(), b.capacity, 100, 500), 1);
  EXPECT_EQ(b.filled(), logo.substr(100, 128));
  EXPECT_TRUE(b.guard_intact());
  put_on_disk("needed/disk.pcx", logo);
  EXPECT_EQ(load_needed_part("needed\\disk.pcx", b.data(), b.capacity, 200, 60000), 1);
  EXPECT_EQ(b.filled(), logo.substr(200, 128));
  EXPECT_TRUE(b.guard_intact());
}

// A member's offset plus the part's offset is added wide: a member near 2 GiB, or one
// whose offset is negative, is missing for a part it cannot reach, the buffer untouched.
TEST_F(ResourceArchive, PartsBeyondWhatAnOffsetReachesAreMissing) {
  struct Case {
    int32_t member_offset, part_offset;
    int16_t found;
  };
  const Case cases[] = {{0x7FFFFF00, 0x200, 0}, {0x7FFFFF00, INT32_MAX, 0}, {-5, 0, 0},
                        {-0x7FFFFFFF, -0x7FFFFFFF, 0}, {18, -19, 0}, {0x7FFFFF00, 0xFF, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.member_offset) + " + " + std::to_string(c.part_offset));
    reset_resource_pack();
    m.files().close_all();
    const std::string bytes = "TAVRENPACK" + le32(22) + le32(1) + "data" +
                              resource_record("needed\\far.pcx", c.member_offset, 0x1000);
    open_archive(bytes);
    Guarded b(16);
    EXPECT_EQ(load_needed_part("needed\\far.pcx", b.data(), b.capacity, c.part_offset, 16), c.found);
    EXPECT_EQ(b.bytes, std::string(16 + Guarded::GUARD, '\xEE'));
  }
}

// A file longer than its buffer is cut to the buffer, never written past it.
TEST_F(ResourceArchive, OversizeFileIsCutToTheBuffer) {
  open_archive(resource_archive({{"needed\\big.bin", pattern(5000, 7)}}));
  put_on_disk("needed/big2.bin", pattern(5000, 8));
  Guarded b(4000);
  EXPECT_EQ(load_needed_file("needed\\big.bin", b.data(), b.capacity), 1);
  EXPECT_EQ(b.filled(), pattern(4000, 7));
  EXPECT_TRUE(b.guard_intact());
  EXPECT_EQ(load_needed_file("needed\\big2.bin", b.data(), b.capacity), 1);
  EXPECT_EQ(b.filled(), pattern(4000, 8));
  EXPECT_TRUE(b.guard_intact());
  EXPECT_EQ(needed_file_size("needed\\big.bin"), 5000) << "the size is the whole file's";
}

TEST_F(ResourceArchive, MissingFileLeavesTheBufferAlone) {
  for (bool with_archive : {false, true}) {
    if (with_archive) open_archive(resource_archive({{"needed\\a", "x"}}));
    Guarded b(16);
    EXPECT_EQ(load_needed_file("needed\\none", b.data(), b.capacity), 0);
    EXPECT_EQ(load_needed_part("needed\\none", b.data(), b.capacity, 0, 16), 0);
    EXPECT_EQ(b.bytes, std::string(16 + Guarded::GUARD, '\xEE'));
    EXPECT_EQ(needed_file_size("needed\\none"), 0);
    EXPECT_EQ(needed_file_exists("needed\\none"), 0);
  }
}

// The table holds 200 records: a count above that serves the first 200.
TEST_F(ResourceArchive, CountAbove200ServesTheFirst200) {
  std::vector<ResourceMember> members;
  for (int i = 0; i < 201; ++i) members.push_back({"needed\\m" + std::to_string(i), std::to_string(i)});
  for (int32_t count : {201, 1000000, INT32_MAX}) {
    reset_resource_pack();
    m.files().close_all();
    open_archive(resource_archive(members, count));
    Guarded b(8);
    EXPECT_EQ(load_needed_file("needed\\m199", b.data(), b.capacity), 1) << count;
    EXPECT_EQ(b.filled().substr(0, 3), "199");
    EXPECT_EQ(needed_file_exists("needed\\m200"), 0) << count;
    EXPECT_EQ(needed_file_exists("needed\\nothing"), 0) << count;
  }
  reset_resource_pack();
  m.files().close_all();
  std::string negative = resource_archive(members);
  const int32_t minus_five = -5;
  negative.replace(14, 4, std::string(reinterpret_cast<const char*>(&minus_five), 4));
  open_archive(negative);
  EXPECT_EQ(needed_file_exists("needed\\m0"), 0) << "a negative count has no members";
}

// A directory that runs past the end of the file: only whole records that were read
// are looked at, even when count claims more.
TEST_F(ResourceArchive, DirectoryPastTheEndServesWhatWasRead) {
  std::string bytes = resource_archive({{"needed\\a", "A"}, {"needed\\b", "B"}, {"needed\\cut", "C"}}, 50);
  bytes.resize(bytes.size() - 68 + 20);  // the third record ends inside its name
  open_archive(bytes);
  EXPECT_EQ(needed_file_exists("needed\\a"), 1);
  EXPECT_EQ(needed_file_exists("needed\\b"), 1);
  EXPECT_EQ(needed_file_exists("needed\\cut"), 0);
  EXPECT_EQ(needed_file_exists(""), 0) << "records never read hold no empty name";

  // A directory offset beyond the file, and a negative one.
  for (int32_t offset : {1 << 20, -68}) {
    reset_resource_pack();
    m.files().close_all();
    std::string b2 = resource_archive({{"needed\\a", "A"}});
    b2.replace(10, 4, std::string(reinterpret_cast<const char*>(&offset), 4));
    open_archive(b2);
    EXPECT_EQ(needed_file_exists("needed\\a"), 0) << offset;
    EXPECT_EQ(needed_file_exists(""), 0) << offset;
  }
}

// A name that fills its 60-byte field has no terminator; the record's offset that
// follows it is no part of the name.
TEST_F(ResourceArchive, NamesCompareWithinTheirField) {
  const std::string sixty(60, 'n');
  std::string bytes = resource_archive({{sixty, "data"}});
  // The record's offset bytes spell "AB": a compare that ran past the field would
  // take them for the name's last characters.
  const size_t record = bytes.size() - 68;
  bytes.replace(record + 60, 4, std::string("AB\0\0", 4));
  bytes.replace(record + 64, 4, le32(4));
  open_archive(bytes);
  EXPECT_EQ(needed_file_exists(sixty.c_str()), 1);
  EXPECT_EQ(needed_file_size(sixty.c_str()), 4);
  EXPECT_EQ(needed_file_exists((sixty + "AB").c_str()), 0);
  EXPECT_EQ(needed_file_exists((sixty + "a").c_str()), 0);
  EXPECT_EQ(needed_file_exists(sixty.substr(0, 59).c_str()), 0);
}

TEST_F(ResourceArchive, FileExistsLooksAtReadableFilesOnDiskOnly) {
  open_archive(resource_archive({{"needed\\only.tpk", "x"}}));
  std::filesystem::create_directories(dir.file("needed"));
  put_on_disk("needed/plain", "p");
  put_on_disk("needed/secret", "s");
  ::chmod(dir.file("needed/secret").c_str(), 0200);
  EXPECT_EQ(file_exists("needed\\plain"), 1);
  EXPECT_EQ(file_exists("NEEDED\\PLAIN"), 1);
  EXPECT_EQ(file_exists("needed"), 0) << "a directory";
  EXPECT_EQ(file_exists("needed\\secret"), 0) << "no read permission";
  EXPECT_EQ(file_exists("needed\\only.tpk"), 0) << "in the archive only";
  EXPECT_EQ(needed_file_exists("needed\\only.tpk"), 1);
  EXPECT_EQ(m.files().open_count(), 1);
}

TEST_F(ResourceArchive, PaletteGoesToTheDacFromIndexZero) {
  open_archive(resource_archive({{"needed\\zeb.pal", pattern(768, 9)}}));
  for (uint8_t& v : m.vga().dac) v = 0x55;
  // A write index left elsewhere must not matter.
  outp(0x3C8, 77);
  load_palette_file("needed\\zeb.pal");
  std::string expected;
  for (char c : pattern(768, 9)) expected += char(uint8_t(c) & 0x3F);
  EXPECT_EQ(std::string(m.vga().dac.begin(), m.vga().dac.end()), expected);
  // Found nowhere: every colour black.
  load_palette_file("needed\\none.pal");
  EXPECT_EQ(std::string(m.vga().dac.begin(), m.vga().dac.end()), std::string(768, '\0'));
}

}  // namespace
