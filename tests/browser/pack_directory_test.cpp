// The pack model: loading and validating the directory, classification, the
// directory's position, the write-back and the true size.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/primitives.h"
#include "tests/browser/pack_fixture.h"

namespace {

class PackDirectory : public testing::Test {
 protected:
  void SetUp() override { reset_program_state(); }
  TempDir dir;  // before the machine: its DOS layer takes the current directory
  Machine m;
  MachineScope scope{m};
};

EntryType type_of_name(const std::string& name) {
  reset_pack_state();
  pack_state.count = 1;
  std::memcpy(pack_state.entries[0].name, name.data(), std::min<size_t>(name.size(), ENTRY_NAME_BYTES));
  classify_entries();
  return pack_state.types[0];
}

TEST_F(PackDirectory, ClassifiesByTheFirstDotOfTheName) {
  const struct {
    const char* name;
    EntryType type;
  } cases[] = {
      {"sound/MISC/Talk.WAV", ET_WAV}, {"progs.dat", ET_DAT},       {"quake.rc", ET_RC},
      {"gfx/conback.lmp", ET_LMP},     {"demo1.dem", ET_DEM},       {"default.cfg", ET_CFG},
      {"end1.bin", ET_BIN},            {"readme.txt", ET_UNKNOWN},  {"x.rcs", ET_RC},
      {"x.wavx", ET_WAV},              {"x.wa", ET_UNKNOWN},        {"maps/e1m1.BSP", ET_BSP},
      {"maps.old/e1m1.bsp", ET_UNKNOWN}, {"progs/ogre.mdl", ET_MDL}, {"progs/s_bubble.spr", ET_SPR},
      {"gfx.wad", ET_WAD},             {"x.RC", ET_RC},             {"x.r", ET_UNKNOWN},
      {"x.", ET_UNKNOWN},              {"noextension", ET_UNKNOWN}, {"", ET_UNKNOWN},
      {"x.\x82" "wav", ET_UNKNOWN},    // bytes above 7Fh have no case
  };
  for (const auto& c : cases) EXPECT_EQ(type_of_name(c.name), c.type) << c.name;
}

// The 56-byte field holds the name; the record's next bytes (file_pos) must never be
// taken for part of it.
TEST_F(PackDirectory, ClassificationStaysInsideAFullNameField) {
  PackEntry& e = pack_state.entries[0];
  auto classify_full = [&](const std::string& name56, const char tail[4]) {
    reset_pack_state();
    pack_state.count = 1;
    ASSERT_EQ(name56.size(), 56u);
    std::memcpy(e.name, name56.data(), 56);
    std::memcpy(&e.file_pos, tail, 4);
    classify_entries();
  };
  // No terminator and no dot: the type chosen for such a name is ET_UNKNOWN.
  classify_full(std::string(56, 'a'), ".wav");
  EXPECT_EQ(pack_state.types[0], ET_UNKNOWN);
  EXPECT_EQ(entry_name_length(e), 56);
  // A dot in the last byte: the extension is the dot alone.
  classify_full(std::string(55, 'a') + ".", "WAV\0");
  EXPECT_EQ(pack_state.types[0], ET_UNKNOWN);
  classify_full(std::string(54, 'a') + ".r", "c\0\0\0");
  EXPECT_EQ(pack_state.types[0], ET_UNKNOWN);
  // An extension that ends exactly at the field's end still counts.
  classify_full(std::string(52, 'a') + ".wav", "\0\0\0\0");
  EXPECT_EQ(pack_state.types[0], ET_WAV);
  classify_full(std::string(53, 'a') + ".rc", "\0\0\0\0");
  EXPECT_EQ(pack_state.types[0], ET_RC);
}

// The name ends at its terminator: padding bytes after it (some packers leave
// garbage there) do not give a name without an extension a type.
TEST_F(PackDirectory, PaddingAfterTheTerminatorIsNoPartOfTheName) {
  const char name[] = "readme\0\0.wav";
  EXPECT_EQ(type_of_name(std::string(name, sizeof name - 1)), ET_UNKNOWN);
  EXPECT_EQ(entry_name_length(pack_state.entries[0]), 6);
}

TEST_F(PackDirectory, UpcaseLetterChangesOnlyAToZ) {
  EXPECT_EQ(upcase_letter('y'), 'Y');
  EXPECT_EQ(upcase_letter('a'), 'A');
  EXPECT_EQ(upcase_letter('z'), 'Z');
  for (int c : {int('Y'), int('1'), 0x82, int('`'), int('{'), int('@'), int('['), 0xE1, 0xFF, 0}) EXPECT_EQ(upcase_letter(uint8_t(c)), c) << c;
}

TEST_F(PackDirectory, LoadsEntriesOfADirectoryAtTheEnd) {
  write_file("t.pak", pack_bytes({{"progs.dat", "abc"}, {"gfx/conback.lmp", std::string(10, 'x')}}));
  const LoadResult r = load_pack("t.pak");
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.output, "");
  ASSERT_EQ(pack_state.count, 2);
  EXPECT_EQ(entry_name(pack_state.entries[1]), "gfx/conback.lmp");
  EXPECT_EQ(pack_state.entries[1].file_pos, 15);
  EXPECT_EQ(pack_state.entries[1].file_len, 10);
  EXPECT_EQ(pack_state.types[0], ET_DAT);
  EXPECT_EQ(pack_state.types[1], ET_LMP);
  EXPECT_EQ(pack_state.header.dir_offset, 25);
  EXPECT_EQ(m.files().open_count(), 1);  // the pack stays open for the browser
}

// A negative directory offset: the seek lands where DOS puts it (near 4 GB), the
// records read there are empty, and no entry takes its name from the pack's data.
TEST_F(PackDirectory, NegativeDirectoryOffsetReadsNoRecords) {
  for (int32_t offset : {-64, -1, INT32_MIN}) {
    SCOPED_TRACE(offset);
    reset_pack_state();
    write_file("neg.pak",
               pack_header(offset, 128) + pack_record("maps/e1m1.bsp", 12, 4) + pack_record("gfx/a.lmp", 12, 4));
    const LoadResult r = load_pack("neg.pak");
    EXPECT_EQ(r.status, -1);
    ASSERT_EQ(pack_state.count, 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(entry_name(pack_state.entries[i]), "") << i;
      EXPECT_EQ(pack_state.entries[i].file_len, 0) << i;
    }
    dos_close(pack_state.handle);
  }
}

// The entry count comes from dir_length / 64, truncated toward zero; at most 500.
TEST_F(PackDirectory, DirectoryLengthDecidesTheCount) {
  const std::string too_many =
      "\nSorry..ZEB can only handle a maximum of 500"
      "\nentries. If you have more this number you can not use ZEB"
      "\non this particular pack file.\n\n";
  const struct {
    int32_t dir_length;
    int status;  // -1: loaded
    int count;
  } cases[] = {
      {0, -1, 0}, {63, -1, 0}, {100, -1, 1}, {32000, -1, 500}, {32063, -1, 500},
      {32064, 4, 0}, {-1, -1, 0}, {-63, -1, 0}, {-64, 4, 0}, {INT32_MIN, 4, 0},
  };
  for (const auto& c : cases) {
    reset_pack_state();
    std::string file = pack_header(12, c.dir_length);
    for (int i = 0; i < 501; ++i) file += pack_record("e" + std::to_string(i) + ".wav", 12, 0);
    write_file("n.pak", file);
    const LoadResult r = load_pack("n.pak");
    EXPECT_EQ(r.status, c.status) << c.dir_length;
    if (c.status == 4) {
      EXPECT_EQ(r.output, too_many) << c.dir_length;
      EXPECT_EQ(m.files().open_count(), 0) << "the pack is closed before the exit";
    } else {
      EXPECT_EQ(r.output, "");
      EXPECT_EQ(pack_state.count, c.count) << c.dir_length;
      if (c.count) {
        EXPECT_EQ(entry_name(pack_state.entries[c.count - 1]), "e" + std::to_string(c.count - 1) + ".wav");
        EXPECT_EQ(pack_state.types[c.count - 1], ET_WAV);
      }
      m.files().close_all();
    }
  }
}

TEST_F(PackDirectory, RefusesWhatIsNotAPackFile) {
  const std::string not_pak = "\nNot a valid id Software Pack file\n\n";
  write_file("lower.pak", pack_bytes({{"a.wav", "x"}}, "pack"));
  write_file("short.pak", "PAC");
  write_file("locked.bin", "not a pack");
  ::chmod("locked.bin", 0444);  // read-only and no pack: refused as any other

  for (const char* name : {"lower.pak", "short.pak", "locked.bin", "missing.pak"}) {
    reset_pack_state();
    const LoadResult r = load_pack(name);
    EXPECT_EQ(r.status, 3) << name;
    EXPECT_EQ(r.output, not_pak) << name;
    EXPECT_EQ(m.files().open_count(), 0) << name;
  }
}

// A pack that can only be read is opened for browsing, and says why: the file is
// read-only, or another program (a second ZEB) has it open for editing.
TEST_F(PackDirectory, OpensForReadingOnlyWhatCannotBeWritten) {
  write_file("good.pak", pack_bytes({{"a.wav", "x"}}));
  write_file("ro.pak", pack_bytes({{"b.wav", "y"}}));
  ::chmod("ro.pak", 0444);
  {
    reset_pack_state();
    const LoadResult r = load_pack("ro.pak");
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(pack_state.access, PACK_READ_ONLY);
    EXPECT_EQ(entry_name(pack_state.entries[0]), "b.wav");
    m.files().close_all();
  }
  reset_pack_state();
  ASSERT_EQ(load_pack("good.pak").status, -1);
  EXPECT_EQ(pack_state.access, PACK_WRITABLE);
  Machine second;  // another program of the machine's, on the same file
  MachineScope scope(second);
  reset_pack_state();
  const LoadResult r = load_pack("good.pak");
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(pack_state.access, PACK_IN_USE);
  EXPECT_EQ(pack_state.count, 1);
}

// A directory that runs past the end of the file: the slots not read stay empty.
TEST_F(PackDirectory, ShortDirectoryLeavesEmptySlots) {
  write_file("s.pak", with_dir_length(pack_bytes({{"a.wav", "x"}}), 256));  // four entries
  const LoadResult r = load_pack("s.pak");
  EXPECT_EQ(r.status, -1);
  ASSERT_EQ(pack_state.count, 4);
  EXPECT_EQ(entry_name(pack_state.entries[0]), "a.wav");
  EXPECT_EQ(entry_name(pack_state.entries[1]), "");
  EXPECT_EQ(pack_state.entries[3].file_len, 0);
}

TEST_F(PackDirectory, DirectoryAtEndComparesWithEntryStarts) {
  const struct {
    const char* what;
    int32_t dir_offset;
    std::vector<int32_t> positions;
    int16_t at_end;
    int32_t length = 1;  // of every entry
  } cases[] = {
      {"empty pack, directory at 0", 0, {}, 0},
      {"empty pack, directory at 12", 12, {}, 1},
      {"directory behind the data", 100, {12, 40, 99}, 1},
      {"directory follows the header", 12, {76, 80}, 0},
      {"an entry starting where the directory does", 12, {12}, 0},
      {"an entry behind the directory", 100, {12, 200}, 0},
      {"negative positions are below any offset", 12, {-5, INT32_MIN}, 1},
      // An empty entry at the directory's position ends there: before it.
      {"an empty entry where the directory starts", 100, {12, 100}, 1, 0},
      {"an empty entry behind the directory", 100, {12, 101}, 0, 0},
      {"an empty entry at 0 with the directory at 0", 0, {0}, 0, 0},
  };
  for (const auto& c : cases) {
    reset_pack_state();
    pack_state.header.dir_offset = c.dir_offset;
    pack_state.count = uint16_t(c.positions.size());
    for (size_t i = 0; i < c.positions.size(); ++i) {
      pack_state.entries[i].file_pos = c.positions[i];
      pack_state.entries[i].file_len = c.length;
    }
    pack_state.entries[c.positions.size()].file_pos = 1 << 30;  // an unused slot does not count
    EXPECT_EQ(directory_at_end(), c.at_end) << c.what;
  }
}

TEST_F(PackDirectory, WriteDirectoryWritesHeaderAndUsedEntriesInPlace) {
  const std::string original = pack_bytes({{"a.wav", "1111"}, {"b.wav", "2222"}});
  write_file("w.pak", original);
  ASSERT_EQ(load_pack("w.pak").status, -1);
  // As the remove does: one entry fewer, the directory shorter by 64 bytes.
  pack_state.count = 1;
  pack_state.header.dir_length -= 64;
  std::memcpy(pack_state.entries[0].name, "renamed.wav", 12);
  write_directory();
  dos_commit(pack_state.handle);  // the machine may hold writes behind until then
  const std::string now = read_file(dir.file("w.pak"));
  ASSERT_EQ(now.size(), original.size()) << "the file is not truncated";
  EXPECT_EQ(int32_at(now, 8), 64);
  EXPECT_EQ(now.substr(20, 64), pack_record("renamed.wav", 12, 4));
  EXPECT_EQ(now.substr(84), original.substr(84)) << "the old last record stays behind";
}

// One entry more after a directory of 100 bytes: 164 in the header, 128 bytes written.
TEST_F(PackDirectory, OddDirectoryLengthKeepsItsRemainder) {
  write_file("o.pak", with_dir_length(pack_bytes({{"a.wav", "1111"}}), 100));
  ASSERT_EQ(load_pack("o.pak").status, -1);
  ASSERT_EQ(pack_state.count, 1);
  // As the import does: data over the old directory, the directory behind it.
  pack_state.entries[1] = PackEntry{};
  std::memcpy(pack_state.entries[1].name, "b.bin", 5);
  pack_state.entries[1].file_pos = 16;
  pack_state.entries[1].file_len = 8;
  pack_state.count = 2;
  pack_state.header.dir_offset = 24;
  pack_state.header.dir_length += 64;
  write_directory();
  dos_commit(pack_state.handle);  // the machine may hold writes behind until then
  const std::string now = read_file(dir.file("o.pak"));
  EXPECT_EQ(int32_at(now, 8), 164);
  ASSERT_EQ(now.size(), 24u + 128u);
  EXPECT_EQ(now.substr(88, 64), pack_record("b.bin", 16, 8));
}

TEST_F(PackDirectory, WriteDirectoryLeavesADirectoryAmongTheDataAlone) {
  const std::string file = PackLayout{.entries = {{"a.wav", "data"}}, .directory_first = true}.bytes();
  write_file("f.pak", file);
  ASSERT_EQ(load_pack("f.pak").status, -1);
  EXPECT_EQ(directory_at_end(), 0);
  pack_state.header.dir_length = 0;
  std::memcpy(pack_state.entries[0].name, "zzzzz", 5);
  write_directory();
  EXPECT_EQ(read_file(dir.file("f.pak")), file);
}

TEST_F(PackDirectory, TrueSizeCountsHeaderDirectoryAndData) {
  const struct {
    std::vector<int32_t> lengths;
    int32_t size;
  } cases[] = {
      {{}, 12},
      {{4000}, 4076},
      {{1, 2, 3}, 12 + 192 + 6},
      {{INT32_MAX, INT32_MAX}, 138},  // 32-bit arithmetic wraps around
  };
  for (const auto& c : cases) {
    reset_pack_state();
    pack_state.count = uint16_t(c.lengths.size());
    for (size_t i = 0; i < c.lengths.size(); ++i) pack_state.entries[i].file_len = c.lengths[i];
    pack_state.entries[c.lengths.size()].file_len = 999;  // unused
    EXPECT_EQ(pack_true_size(), c.size);
  }
}

}  // namespace
