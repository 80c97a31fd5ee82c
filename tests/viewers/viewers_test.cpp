// The view dispatcher and the two simple viewers on a fresh machine: what the screen
// shows while the viewer waits, the beep, which keys dismiss a view, and the graphics
// that are turned away.
#include <gtest/gtest.h>

#include "pack/pack_state.h"
#include "platform/machine.h"
#include "support/resource_pack.h"
#include "tests/browser/pack_fixture.h"
#include "tests/viewers/picture_fixture.h"
#include "browser/view_entry.h"

namespace {

// A palette in which no two entries are alike.
std::string test_palette() {
  std::string p;
  for (int i = 0; i < 256; ++i) {
    p += char(i & 63);
    p += char((i >> 2) & 63);
    p += char(63 - (i & 63));
  }
  return p;
}

class Viewers : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    std::filesystem::create_directories("needed");
    write_file("needed/zeb.pal", test_palette());
    audio.attach(m);
    m.set_front_end(&feeder);
  }
  void TearDown() override {
    if (pack_state.handle > 0) dos_close(pack_state.handle);
    m.set_front_end(nullptr);
  }
  // A pack of the given entries; gives their indices in order.
  void open(const std::vector<FixtureEntry>& entries) {
    write_file("pack.pak", pack_bytes(entries));
    ASSERT_EQ(load_pack("pack.pak").status, -1);
  }
  // view_entry; false when the run ended the program (a wait that no key ended).
  bool view(uint16_t index) {
    const int status = exit_status_of([&] { view_entry(index); });
    m.audio().render_until(m.now());
    return status == -1;
  }
  const SnapshotFeeder::Snapshot& last_wait() { return feeder.snapshots.back(); }
  // The characters of a text-mode snapshot, row after row.
  static std::string characters(const SnapshotFeeder::Snapshot& s) {
    std::string out;
    for (size_t i = 0; i < s.text.size(); i += 2) out += s.text[i];
    return out;
  }
  // The browser's F5 arrives and is read: what view_entry then finds is counted afresh.
  void press_f5() {
    m.type_key(Key{0x3F, 0});
    m.read_key();
  }

  TempDir dir;
  Machine m;
  MachineScope scope{m};
  SnapshotFeeder feeder;
  AudioRecord audio;
};

// One 600 Hz tone of 200 ms.
void expect_one_beep(const AudioRecord& audio) {
  const auto tones = audio.tones();
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(double(tones[0].length) / 44100.0, 0.2, 0.002);
  EXPECT_NEAR(tones[0].hz, 600, 10);
}

TEST_F(Viewers, SmallGraphicIsDrawnAtTheTopLeftInThePaletteWithABeep) {
  const std::string pixels = test_pixels(64 * 32, 1);
  open({{"readme.txt", "x"}, {"gfx/sb_armor.lmp", lmp_bytes(64, 32, pixels) + "trailing bytes are ignored"}});
  feeder.keys = {Key{0x39, ' '}};
  feeder.skip = 0;  // the key comes once the picture is up: the drop of keys before is no wait
  ASSERT_TRUE(view(1));
  const auto& shown = last_wait();
  EXPECT_EQ(shown.mode, 0x13);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const char want = x < 64 && y < 32 ? pixels[size_t(y * 64 + x)] : 0;
      ASSERT_EQ(shown.graphics[size_t(y * 320 + x)], want) << x << "," << y;
    }
  EXPECT_EQ(shown.dac, test_palette());
  expect_one_beep(audio);
  // The key was taken and the screen is back in text mode.
  EXPECT_EQ(feeder.next, 1u);
  EXPECT_TRUE(m.keyboard().empty());
  EXPECT_EQ(m.vga().mode, 0x03);
}

TEST_F(Viewers, FullScreenGraphicFillsTheFrame) {
  const std::string pixels = test_pixels(64000, 2);
  open({{"gfx/conback.lmp", lmp_bytes(320, 200, pixels)}});
  feeder.keys = {Key{0x1C, '\r'}};
  feeder.skip = 1;
  ASSERT_TRUE(view(0));
  EXPECT_TRUE(same_bytes(last_wait().graphics, pixels));
}

TEST_F(Viewers, KeysTypedBeforeThePictureIsCompleteDoNotDismissIt) {
  open({{"gfx/a.lmp", lmp_bytes(8, 8, std::string(64, char(7)))}});
  // Typed ahead: before F5's dispatch, during the beep and during the pause.
  m.type_key(Key{0x1E, 'a'});
  m.schedule(m.now() + 100 * TICKS_PER_MS, [&](Ticks) { m.type_key(Key{0x30, 'b'}); });
  m.schedule(m.now() + 400 * TICKS_PER_MS, [&](Ticks) { m.type_key(Key{0x2E, 'c'}); });
  feeder.keys = {Key{0x20, 'd'}};
  feeder.skip = 1;
  ASSERT_TRUE(view(0));
  // The view waited with the picture up and took the fresh key, not the early ones.
  ASSERT_EQ(feeder.snapshots.size(), 2u);
  EXPECT_EQ(last_wait().mode, 0x13);
  EXPECT_EQ(last_wait().graphics[0], 7);
  EXPECT_EQ(feeder.next, 1u);
  EXPECT_TRUE(m.keyboard().empty());
}

// A graphic of a negative width (no row length) is not shown: one line in text mode
// says why, without a sound, and a key dismisses it.
TEST_F(Viewers, NegativeWidthsAreTurnedAwayWithALineAndNoSound) {
  struct Case {
    int32_t width, height;
  };
  for (const Case c : {Case{-1, 10}, Case{-320, 1}, Case{INT32_MIN, 0}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    reset_program_state();
    open({{"gfx/big.lmp", lmp_bytes(c.width, c.height, std::string(1000, char(9)))}});
    feeder = SnapshotFeeder{};
    feeder.keys = {Key{0x39, ' '}};
    audio.samples.clear();
    press_f5();
    ASSERT_TRUE(view(0));
    EXPECT_TRUE(audio.tones().empty());
    EXPECT_EQ(m.vga().mode, 0x03);
    ASSERT_EQ(feeder.snapshots.size(), 1u);  // the line's wait, in text mode
    EXPECT_EQ(last_wait().mode, 0x03);
    EXPECT_NE(characters(last_wait()).find("a negative width, it is not shown."), std::string::npos);
    dos_close(pack_state.handle);
  }
}

// A graphic larger than the screen is shown reduced by the smallest whole n that fits
// it, every n-th pixel of every n-th row from the top-left, with the beep; pixels its
// entry does not hold stay black (the colour map read as a picture has 100925952 x
// 218827272 pixels in its 16,384 bytes, of which only its first byte is one of them).
TEST_F(Viewers, GraphicsLargerThanTheScreenAreReducedByAWholeFactor) {
  struct Case {
    int32_t width, height, n;
  };
  for (const Case c : {Case{321, 200, 2}, Case{320, 201, 2}, Case{640, 400, 2}, Case{641, 400, 3},
                       Case{960, 600, 3}, Case{640, 512, 3}, Case{4000, 3, 13}, Case{2000000, 1, 6250},
                       Case{100925952, 218827272, 1094137}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    // The table's n is the smallest that fits.
    ASSERT_TRUE((c.width + c.n - 1) / c.n <= 320 && (c.height + c.n - 1) / c.n <= 200);
    ASSERT_TRUE((c.width + c.n - 2) / (c.n - 1) > 320 || (c.height + c.n - 2) / (c.n - 1) > 200);
    const int64_t stored = std::min<int64_t>(int64_t(c.width) * c.height, 16384);
    const std::string pixels = test_pixels(size_t(stored), uint32_t(c.width));
    reset_program_state();
    open({{"gfx/big.lmp", lmp_bytes(c.width, c.height, pixels)}, {"gfx/next.lmp", std::string(70000, '\x33')}});
    feeder = SnapshotFeeder{};
    feeder.keys = {Key{0x39, ' '}};
    feeder.skip = 1;
    audio.samples.clear();
    ASSERT_TRUE(view(0));
    std::string want(64000, '\0');
    for (int64_t y = 0; y * c.n < c.height && y < 200; ++y)
      for (int64_t x = 0; x * c.n < c.width && x < 320; ++x) {
        const int64_t at = y * c.n * c.width + x * c.n;
        if (at < stored) want[size_t(y * 320 + x)] = pixels[size_t(at)];
      }
    EXPECT_EQ(last_wait().mode, 0x13);
    EXPECT_TRUE(same_bytes(last_wait().graphics, want));
    expect_one_beep(audio);
    EXPECT_EQ(m.vga().mode, 0x03);
    dos_close(pack_state.handle);
  }
}

TEST_F(Viewers, EmptyGraphicsStillBeepAndWait) {
  struct Case {
    int32_t width, height;
  };
  for (const Case c : {Case{0, 0}, Case{0, 200}, Case{320, 0}, Case{10, -3}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    reset_program_state();
    open({{"gfx/empty.lmp", lmp_bytes(c.width, c.height, std::string(64, char(5)))}});
    feeder = SnapshotFeeder{};
    feeder.keys = {Key{0x39, ' '}};
    feeder.skip = 1;
    audio.samples.clear();
    ASSERT_TRUE(view(0));
    expect_one_beep(audio);
    EXPECT_TRUE(same_bytes(last_wait().graphics, std::string(64000, '\0')));
    dos_close(pack_state.handle);
  }
}

TEST_F(Viewers, TextImageGoesStraightToTheScreenWithTheCursorHidden) {
  std::string image;
  for (int i = 0; i < 2000; ++i) {
    image += char(i % 256);
    image += char((i * 7) % 256);
  }
  open({{"gfx/a.lmp", "x"}, {"end1.bin", image}});
  feeder.keys = {Key{0x39, ' '}};
  feeder.skip = 1;
  ASSERT_TRUE(view(1));
  EXPECT_EQ(last_wait().mode, 0x03);
  EXPECT_EQ(last_wait().text, image);
  expect_one_beep(audio);
  // Left as it is: the browser's repaint replaces it.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.text_memory()), 4000), image);
  EXPECT_FALSE(m.vga().cursor_visible());
}

// Types without a viewer: the keys typed before F5 are dropped, and one line says why
// nothing is shown, until a key.
TEST_F(Viewers, OtherTypesSayWhyAndDropWaitingKeys) {
  const char* names[] = {"x.txt", "progs.dat", "default.cfg", "demo1.dem", "quake.rc"};
  std::vector<FixtureEntry> entries;
  for (const char* n : names) entries.push_back({n, std::string(5000, char(0xC4))});
  open(entries);
  for (uint16_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_NE(pack_state.types[i], ET_LMP);
    ASSERT_NE(pack_state.types[i], ET_BIN);
    m.type_key(Key{0x1E, 'a'});
    m.type_key(Key{0x3B, 0});  // F1: both bytes go
    feeder = SnapshotFeeder{};
    feeder.keys = {Key{0x39, ' '}};
    ASSERT_TRUE(view(i));
    EXPECT_TRUE(m.keyboard().empty());
    EXPECT_EQ(m.console.pending_scan, -1);
    ASSERT_EQ(feeder.snapshots.size(), 1u) << "the typed-ahead keys dismissed nothing";
    const std::string said = characters(last_wait());
    EXPECT_NE(said.find("ZEB"), std::string::npos) << said;
    EXPECT_TRUE(audio.tones().empty());
  }
}

// A viewer shows its entry's bytes only: what its header or the screen calls for beyond
// them (the next entry, the directory) stays black or blank.
TEST_F(Viewers, ViewersStopAtTheEndOfTheEntry) {
  const std::string rows = test_pixels(16 * 8, 3), image = test_pixels(1000, 4);
  std::string blank_text;
  for (int i = 0; i < 2000; ++i) blank_text += " \x07";
  struct Case {
    const char* name;
    std::string data;
    uint8_t mode;
    std::string shown;  // the graphics frame or the text screen
  };
  std::string sixteen_rows(64000, '\0');
  for (int y = 0; y < 8; ++y) sixteen_rows.replace(size_t(y * 320), 16, rows, size_t(y * 16), 16);
  const Case cases[] = {
      {"gfx/a.lmp", lmp_bytes(16, 16, rows), 0x13, sixteen_rows},  // 16 rows, 8 of them in the entry
      {"a.bin", image, 0x03, image + blank_text.substr(1000)},     // 1000 of the screen's 4000 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_program_state();
    open({{c.name, c.data}, {"gfx/next.lmp", std::string(70000, '\x33')}});
    feeder = SnapshotFeeder{};
    feeder.keys = {Key{0x39, ' '}};
    feeder.skip = 1;
    ASSERT_TRUE(view(0));
    EXPECT_EQ(last_wait().mode, c.mode);
    EXPECT_TRUE(same_bytes(c.mode == 0x13 ? last_wait().graphics : last_wait().text, c.shown));
    dos_close(pack_state.handle);
  }
}

TEST_F(Viewers, RealGraphicsFillTheScreen) {
  const std::string gfx = std::string(ZEB_REALDATA_DIR) + "/librequake/lq1/gfx/";
  const std::string conback = read_file(gfx + "conback.lmp"), colormap = read_file(gfx + "colormap.lmp");
  if (conback.size() != 64008 || colormap.size() != 16384) GTEST_SKIP() << "realdata gfx/ not found in " << gfx;
  open({{"gfx/colormap.lmp", colormap}, {"gfx/conback.lmp", conback}});
  // colormap.lmp is a table of 64 rows of 256 colours, shown as that picture.
  feeder.keys = {Key{0x39, ' '}, Key{0x39, ' '}};
  feeder.skip = 1;
  ASSERT_TRUE(view(0));
  std::string map(64000, '\0');
  for (int y = 0; y < 64; ++y) map.replace(size_t(y * 320), 256, colormap, size_t(y * 256), 256);
  EXPECT_TRUE(same_bytes(last_wait().graphics, map));
  expect_one_beep(audio);
  press_f5();
  audio.samples.clear();
  feeder = SnapshotFeeder{};
  feeder.keys = {Key{0x39, ' '}};
  feeder.skip = 1;
  ASSERT_TRUE(view(1));
  EXPECT_TRUE(same_bytes(last_wait().graphics, conback.substr(8)));
  expect_one_beep(audio);
}

}  // namespace
