// The logo animates at the VGA's 70 frames a second: one distorted frame per retrace.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/machine.h"
#include "tests/browser/pack_fixture.h"
#include "tests/viewers/picture_fixture.h"
#include "viewers/show_logo.h"

namespace {

// Counts the logo's looks at the keyboard (one per frame) and types a key at 1 s.
struct FrameCounter : FrontEnd {
  uint64_t looks = 0;
  bool typed = false;
  void input_wanted(Machine& m) override {
    ++looks;
    if (!typed && m.now() >= TICKS_PER_SECOND) {
      m.type_key(Key{0x39, ' '});
      typed = true;
    }
  }
  bool input_exhausted() const override { return typed; }
};

TEST(LogoRate, SeventyFramesInASecondOfMachineTime) {
  const std::string logo = std::string(ZEB_BUILD_DIR) + "/needed/zeblogo.pcx";
  if (!std::filesystem::exists(logo)) GTEST_SKIP() << "no logo in the build";
  TempDir dir;
  reset_program_state();
  std::filesystem::create_directories("needed");
  std::filesystem::copy_file(logo, "needed/zeblogo.pcx");
  Machine m;
  MachineScope scope(m);
  FrameCounter counter;
  m.set_front_end(&counter);
  show_logo();
  m.set_front_end(nullptr);
  EXPECT_NEAR(double(counter.looks), 70.0, 3.0);
  EXPECT_NEAR(double(m.now()) / TICKS_PER_SECOND, 1.0, 0.05);
}

}  // namespace
