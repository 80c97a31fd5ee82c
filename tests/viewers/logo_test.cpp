// The logo's wave: the tables as defined, the distorted frames after N frames, the
// tables' period of 628 frames, and the logo screen's keys.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/machine.h"
#include "support/primitives.h"
#include "tests/browser/pack_fixture.h"
#include "tests/viewers/picture_fixture.h"
#include "viewers/show_logo.h"
#include "viewers/wave.h"

namespace {

// The column and row displacement k frames on, straight from the definition.
int dx_after(int x, int k) { return int(15 * std::cos(((x + 3 * k) % 628) * 4 / 100.0)); }
int dy_after(int y, int k) { return int(15 * std::sin(((y + 3 * k) % 628) * 8 / 100.0)); }

std::string distorted(const std::string& source, int k) {
  std::string out(64000, '\0');
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int sx = x + dx_after(x, k), sy = y + dy_after(y, k);
      if (sx >= 0 && sx < 320 && sy >= 0 && sy < 200) out[size_t(y * 320 + x)] = source[size_t(sy * 320 + sx)];
    }
  return out;
}

TEST(WaveTables, Values) {
  build_wave_tables();
  // Truncated towards zero: just under 1 gives 14, never 15, away from the start.
  const std::pair<int, int> xs[] = {{0, 15}, {157, 14}, {79, -14}, {39, 0}, {40, 0}, {627, 14}, {20, 10}};
  for (auto [i, v] : xs) EXPECT_EQ(wave_x[i], v) << "wave_x[" << i << "]";
  const std::pair<int, int> ys[] = {{0, 0}, {20, 14}, {59, -14}, {39, 0}, {1, 1}, {627, -1}, {10, 10}};
  for (auto [i, v] : ys) EXPECT_EQ(wave_y[i], v) << "wave_y[" << i << "]";
  for (int i = 0; i < 628; ++i) {
    ASSERT_LE(std::abs(wave_x[i]), 15);
    ASSERT_LE(std::abs(wave_y[i]), 15);
  }
}

class Wave : public testing::Test {
 protected:
  TempDir dir;
  Machine m;
  MachineScope scope{m};
  FarPtr source = farmalloc(64000), destination = farmalloc(64000);
  std::string picture = test_pixels(64000, 9);
  void SetUp() override {
    ASSERT_FALSE(is_null(source));
    std::memcpy(far_bytes(source), picture.data(), 64000);
    build_wave_tables();
  }
  std::string out() { return std::string(reinterpret_cast<char*>(far_bytes(destination)), 64000); }
};

TEST_F(Wave, FramesFollowTheTablesDefinition) {
  int frame = 0;
  for (int k : {0, 1, 2, 5, 100, 209, 210, 627, 628, 700}) {
    while (frame < k) {
      wave_blit(source, destination);
      ++frame;
    }
    SCOPED_TRACE(k);
    std::memset(far_bytes(destination), 0xAA, 64000);
    wave_blit(source, destination);
    ++frame;
    EXPECT_TRUE(same_bytes(out(), distorted(picture, k)));
  }
}

TEST_F(Wave, SixHundredTwentyEightFramesBringTheTablesBack) {
  int16_t x0[628], y0[628];
  std::memcpy(x0, wave_x, sizeof x0);
  std::memcpy(y0, wave_y, sizeof y0);
  for (int k = 1; k <= 628; ++k) {
    wave_blit(source, destination);
    const bool back = std::memcmp(x0, wave_x, sizeof x0) == 0 && std::memcmp(y0, wave_y, sizeof y0) == 0;
    // wave_x has just under four periods in 628 entries, so it repeats only then.
    ASSERT_EQ(back, k == 628) << k;
  }
}

// The logo screen on the machine, with a picture of our own in needed\.
class LogoScreen : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    std::filesystem::create_directories("needed");
  }
  TempDir dir;
  Machine m;
  MachineScope scope{m};
};

TEST_F(LogoScreen, AnimatesTheDecodedPictureUntilAFreshKey) {
  const std::string pixels = test_pixels(200 * 100, 5);
  std::string pal(768, '\0');
  for (int i = 0; i < 768; ++i) pal[size_t(i)] = char(i % 256);
  write_file("needed/zeblogo.pcx", pcx_file(0, 0, 199, 99, pcx_encoded(pixels, 200), pal));
  std::string undistorted(64000, '\0');
  for (int y = 0; y < 100; ++y) undistorted.replace(size_t((50 + y) * 320 + 60), 200, pixels.substr(size_t(y * 200), 200));

  m.type_key(Key{0x1C, '\r'});  // typed before the logo: dropped
  SnapshotFeeder feeder;
  feeder.keys = {Key{0x39, ' '}};
  feeder.skip = 12;
  m.set_front_end(&feeder);
  show_logo();
  m.set_front_end(nullptr);
  // The drop of waiting keys is no wait; wait n of the loop comes after n - 1 frames.
  ASSERT_EQ(feeder.snapshots.size(), 13u);
  EXPECT_TRUE(same_bytes(feeder.snapshots[0].graphics, undistorted));
  for (size_t n : {2u, 3u, 13u}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(feeder.snapshots[n - 1].mode, 0x13);
    EXPECT_TRUE(same_bytes(feeder.snapshots[n - 1].graphics, distorted(undistorted, int(n) - 2)));
  }
  for (char& c : pal) c = char(uint8_t(c) >> 2);
  EXPECT_EQ(feeder.snapshots.back().dac, pal);
  // The key ended the logo and went nowhere else.
  EXPECT_EQ(feeder.next, 1u);
  EXPECT_TRUE(m.keyboard().empty());
  EXPECT_EQ(m.vga().mode, 0x03);
}

TEST_F(LogoScreen, WithoutALogoABlackScreenWaitsForTheKey) {
  SnapshotFeeder feeder;
  feeder.keys = {Key{0x01, 27}};
  feeder.skip = 4;
  m.set_front_end(&feeder);
  show_logo();
  m.set_front_end(nullptr);
  ASSERT_EQ(feeder.snapshots.size(), 5u);
  for (const auto& s : feeder.snapshots) EXPECT_TRUE(same_bytes(s.graphics, std::string(64000, '\0')));
  EXPECT_EQ(m.vga().mode, 0x03);
  EXPECT_TRUE(m.keyboard().empty());
}

}  // namespace
