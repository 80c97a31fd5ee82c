// PAKLINT on real Quake data from ZEB_REALDATA_DIR (skipped where it is absent): the four
// real packs with their known quirks, and every real model, sound and picture put into a
// pack made here (in a temporary folder, never kept) for the content checks.
#include <gtest/gtest.h>

#include <filesystem>

#include "paklint/paklint.h"
#include "tests/paklint/pack_builder.h"
#include "tests/platform/test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string REAL = ZEB_REALDATA_DIR;

std::vector<std::string> codes(const PackReport& r) {
  std::vector<std::string> v;
  for (const Problem& p : r.problems) v.push_back(p.code);
  return v;
}

TEST(PaklintRealData, TheRealPacksAndTheirQuirks) {
  if (!fs::exists(REAL + "/paks")) GTEST_SKIP() << "no real packs in " << REAL;
  // qpakman pads every entry to a multiple of 4 bytes: 10 bytes in 6 gaps.
  const PackReport qpakman = lint_pack_file(REAL + "/paks/lq_sample_qpakman.pak");
  EXPECT_EQ(qpakman.entries, 21u);
  ASSERT_EQ(codes(qpakman), std::vector<std::string>{"dead-space"});
  EXPECT_EQ(qpakman.problems[0].message,
            "10 bytes in 6 gaps belong to no entry, the header or the directory (the largest: 2 bytes at offset "
            "690790); they pad entries to offsets that are multiples of 4: engines ignore them; a rebuild drops them");
  // The PACK/ZIP polyglot: the ZIP member's header before the one entry, and the ZIP
  // central directory after the pack's directory.
  const PackReport polyglot = lint_pack_file(REAL + "/paks/qmin_pak0.pak");
  EXPECT_EQ(polyglot.entries, 1u);
  ASSERT_EQ(codes(polyglot), std::vector<std::string>{"dead-space"});
  EXPECT_EQ(polyglot.problems[0].message,
            "202 bytes in 2 gaps belong to no entry, the header or the directory (the largest: 158 bytes at offset 141); "
            "they hold ZIP records, so the file is also a ZIP archive: engines ignore them; a rebuild drops them");
  // Raw tables (a 16,385-byte colour map, the registration table) and a 640 x 512
  // console background, names with @: nothing to report.
  for (const char* clean : {"qmin_pak1.pak", "quakespasm.pak"}) {
    const PackReport r = lint_pack_file(REAL + "/paks/" + clean);
    EXPECT_TRUE(r.problems.empty()) << clean << ": " << (r.problems.empty() ? "" : r.problems[0].message);
    EXPECT_GT(r.entries, 0u) << clean;
  }
}

// Every real MDL, WAV and LMP file, under its own path, in one pack.
TEST(PaklintRealData, EveryRealModelSoundAndPicture) {
  const std::string lq1 = REAL + "/librequake/lq1";
  if (!fs::exists(lq1)) GTEST_SKIP() << "no " << lq1;
  std::vector<FixtureEntry> entries;
  const auto add_tree = [&](const std::string& root, const std::string& prefix) {
    for (const auto& f : fs::recursive_directory_iterator(root)) {
      const std::string ext = f.path().extension().string();
      if (!f.is_regular_file() || (ext != ".mdl" && ext != ".wav" && ext != ".lmp")) continue;
      entries.push_back({prefix + fs::relative(f.path(), root).generic_string(), read_file(f.path().string())});
    }
  };
  add_tree(lq1, "");
  add_tree(REAL + "/librequake-history/lq1", "history/");
  ASSERT_GT(entries.size(), 40u);
  TempDir dir;
  write_file("real.pak", pack_bytes(entries));
  const PackReport r = lint_pack_file("real.pak");
  EXPECT_EQ(r.entries, entries.size());
  // Only oldone.mdl's 4096 x 256 skin is beyond the original engine (it takes 640 x 480
  // pixels); models with frame groups, a skin group and editor data after the frames,
  // sounds with JUNK, LIST and ID3 chunks and odd lengths, the raw colour map, palette and
  // registration table all pass.
  ASSERT_EQ(codes(r), std::vector<std::string>{"mdl-limits"}) << (r.problems.empty() ? "" : r.problems[0].message);
  EXPECT_EQ(r.problems[0].name, "progs/oldone.mdl");
  EXPECT_NE(r.problems[0].message.find("skins of 4096 x 256 = 1,048,576 pixels"), std::string::npos)
      << r.problems[0].message;
}

}  // namespace
