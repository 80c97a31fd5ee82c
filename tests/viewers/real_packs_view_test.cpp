// Every entry of the realdata folder's packs (each skipped without it) that F5 shows as a
// picture opens in its view: LMP graphics (quakespasm's 640 x 512 console background
// reduced), the colour tables, models (skins and model), the sprite, gfx.wad and the map
// reach mode 13h and a drawn screen, and a key returns; the packs are not changed.
#include <gtest/gtest.h>

#include <filesystem>

#include "pack/pack_state.h"
#include "platform/machine.h"
#include "tests/browser/pack_fixture.h"
#include "tests/viewers/picture_fixture.h"
#include "browser/view_entry.h"

namespace {

class RealPacksInTheViews : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    std::filesystem::create_directories("needed");
    write_file("needed/zeb.pal", read_file(std::string(ZEB_BUILD_DIR) + "/needed/zeb.pal"));
    write_file("needed/zeb.fnt", read_file(std::string(ZEB_BUILD_DIR) + "/needed/zeb.fnt"));
    m.set_front_end(&feeder);
  }
  void TearDown() override {
    if (pack_state.handle > 0) dos_close(pack_state.handle);
    m.set_front_end(nullptr);
  }
  // F5 on entry `index` with `keys`; true when the run ended by itself with a screen of
  // mode 13h (not all black, unless `black`) at one of its waits.
  bool shows_a_picture(uint16_t index, const std::vector<Key>& keys, bool black = false) {
    feeder = SnapshotFeeder{};
    feeder.keys = keys;
    if (exit_status_of([&] { view_entry(index); }) != -1) return false;
    for (const auto& s : feeder.snapshots)
      if (s.mode == 0x13 && (black || s.graphics.find_first_not_of('\0') != std::string::npos))
        return m.vga().mode == 0x03;
    return false;
  }
  TempDir dir;
  Machine m;
  MachineScope scope{m};
  SnapshotFeeder feeder;
};

TEST_F(RealPacksInTheViews, EveryPictureEntryOpens) {
  int opened = 0;
  for (const char* name : {"lq_sample_qpakman.pak", "quakespasm.pak", "qmin_pak0.pak", "qmin_pak1.pak"}) {
    const std::string path = std::string(ZEB_REALDATA_DIR) + "/paks/" + name;
    const std::string before = read_file(path);
    if (before.empty()) GTEST_SKIP() << "realdata " << name << " not found";
    SCOPED_TRACE(name);
    std::filesystem::copy_file(path, "pack.pak", std::filesystem::copy_options::overwrite_existing);
    reset_program_state();
    ASSERT_EQ(load_pack("pack.pak").status, -1);
    for (uint16_t i = 0; i < pack_state.count; ++i) {
      const EntryType type = pack_state.types[i];
      SCOPED_TRACE(std::string(pack_state.entries[i].name));
      const Key space{0x39, ' '};
      if (type == ET_MDL) {
        EXPECT_TRUE(shows_a_picture(i, {Key{0x1F, 's'}, Key{0x0B, '0'}}));
        EXPECT_TRUE(shows_a_picture(i, {Key{0x32, 'm'}, Key{0x4E, '+'}, Key{0x01, 27}}));
      } else if (type == ET_LMP || type == ET_SPR || type == ET_WAD || type == ET_BSP) {
        // Two frames of a list, or the picture's key. pop.lmp is a table of 256 bytes with
        // no size, read as a picture of 0 x 0 pixels: a black screen.
        const bool table = std::string(pack_state.entries[i].name) == "gfx/pop.lmp";
        EXPECT_TRUE(shows_a_picture(i, {Key{0x0D, '+'}, space, space}, table));
      } else {
        continue;
      }
      ++opened;
    }
    dos_close(pack_state.handle);
    pack_state.handle = 0;
    EXPECT_EQ(read_file("pack.pak"), before);
  }
  EXPECT_EQ(opened, 15);
}

}  // namespace
