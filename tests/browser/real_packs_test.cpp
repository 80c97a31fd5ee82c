// Real PAK files load and classify without a message, each entry with the type
// that its name calls for.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/browser/pack_fixture.h"

namespace {

// Runs a fixed table of PAK files through the pack loader and checks the result against the table.
// Each pack is copied into its own temporary directory and loaded on a fresh machine. Its entries
// are then compared by index, so the table has to list them in directory order. The directory's
// position and the true size are checked last, the size against a sum taken from the table.
struct Expected {
  const char* name;
  int32_t file_pos, file_len;
  EntryType type;
};

struct RealPack {
  const char* file;
  std::vector<Expected> entries;
};

// Positions are listed because they don't always follow from the lengths: progs/flame2.mdl ends at
// 103544 + 53691 = 157235, but the next entry starts at 157236.
const RealPack REAL_PACKS[] = {
    {"qmin_pak0.pak", {{"hellothere.txt", 56, 21, ET_UNKNOWN}}},
    {"qmin_pak1.pak",
     {{"progs.dat", 12, 2348, ET_DAT},
      {"gfx/colormap.lmp", 2360, 16385, ET_LMP},
      {"gfx/palette.lmp", 18745, 768, ET_LMP},
      {"gfx/pop.lmp", 19513, 256, ET_LMP}}},
    {"quakespasm.pak",
     {{"gfx/conback.lmp", 12, 327688, ET_LMP},
      {"maps/e1m1@c49d.ent", 327700, 26334, ET_UNKNOWN},
      {"maps/e1m2@0caa.ent", 354034, 41287, ET_UNKNOWN},
      {"maps/e1m4@958e.ent", 395321, 43735, ET_UNKNOWN},
      {"maps/e2m2@fbfe.ent", 439056, 27179, ET_UNKNOWN},
      {"maps/e2m3@237a.ent", 466235, 38973, ET_UNKNOWN},
      {"maps/e2m7@10a8.ent", 505208, 50561, ET_UNKNOWN},
      {"default.cfg", 555769, 2171, ET_CFG}}},
    {"lq_sample_qpakman.pak",
     {{"quake.rc", 12, 536, ET_RC},
      {"default.cfg", 548, 6112, ET_CFG},
      {"end1.bin", 6660, 4000, ET_BIN},
      {"end2.bin", 10660, 4000, ET_BIN},
      {"gfx/palette.lmp", 14660, 768, ET_LMP},
      {"gfx/conback.lmp", 15428, 64008, ET_LMP},
      {"gfx/qplaque.lmp", 79436, 4616, ET_LMP},
      {"gfx/box_tl.lmp", 84052, 72, ET_LMP},
      {"gfx/colormap.lmp", 84124, 16384, ET_LMP},
      {"progs/s_light.mdl", 100508, 3036, ET_MDL},
      {"progs/flame2.mdl", 103544, 53691, ET_MDL},
      {"progs/wizard.mdl", 157236, 190328, ET_MDL},
      {"progs/s_bubble.spr", 347564, 588, ET_SPR},
      {"maps/start.bsp", 348152, 341112, ET_BSP},
      {"sound/weapons/tink1.wav", 689264, 1526, ET_WAV},
      {"sound/items/health1.wav", 690792, 17698, ET_WAV},
      {"sound/enforcer/sight4.wav", 708492, 94214, ET_WAV},
      {"sound/misc/menu1.wav", 802708, 134818, ET_WAV},
      {"demo3.dem", 937528, 79763, ET_DEM},
      {"gfx.wad", 1017292, 133132, ET_WAD},
      {"accessibility.txt", 1150424, 384, ET_UNKNOWN}}},
};

TEST(RealPacks, LoadAndClassifyWithoutAMessage) {
  const std::string paks = std::string(ZEB_REALDATA_DIR) + "/paks";
  // The skip returns from the whole test, so a checkout without the packs does not fail.
  if (!std::filesystem::is_directory(paks)) GTEST_SKIP() << "no real packs in " << paks;
  for (const RealPack& pack : REAL_PACKS) {
    SCOPED_TRACE(pack.file);
    // pack_state is global and would otherwise carry the previous pack's entries into this round.
    reset_program_state();
    TempDir dir;
    // The machine opens the pack read-write: work on a copy, never on the original.
    std::filesystem::copy_file(paks + "/" + pack.file, dir.file("p.pak"));
    // The copy takes over the original's permissions; a read-only one would be opened for reading
    // only.
    std::filesystem::permissions(dir.file("p.pak"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    Machine m;
    MachineScope scope(m);
    const LoadResult r = load_pack("p.pak");
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.output, "");
    // Stops the test on a mismatch, since the loop below indexes pack_state by the table's size.
    ASSERT_EQ(pack_state.count, pack.entries.size());
    for (size_t i = 0; i < pack.entries.size(); ++i) {
      const Expected& e = pack.entries[i];
      EXPECT_EQ(entry_name(pack_state.entries[i]), e.name);
      EXPECT_EQ(pack_state.entries[i].file_pos, e.file_pos) << e.name;
      EXPECT_EQ(pack_state.entries[i].file_len, e.file_len) << e.name;
      EXPECT_EQ(pack_state.types[i], e.type) << e.name;
    }
    EXPECT_EQ(directory_at_end(), 1);
    int64_t data = 0;
    for (const Expected& e : pack.entries) data += e.file_len;
    // Gaps between entries are not counted. For qmin_pak0.pak this gives 12 + 64 + 21 = 97.
    EXPECT_EQ(pack_true_size(), 12 + 64 * int32_t(pack.entries.size()) + data);
    m.files().close_all();
  }
}

}  // namespace
