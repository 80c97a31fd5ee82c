// ZEB in a pseudo-terminal, measured from outside beside a plain program in the same
// run: how long a key takes to show, and what the browser costs while nobody types.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "tests/platform/test_support.h"
#include "tests/platform/tmux.h"

namespace {

const std::string PROBE = std::string(ZEB_BUILD_DIR) + "/bench/pty_key_probe";
const std::string PLAIN = std::string(ZEB_BUILD_DIR) + "/bench/plain_terminal";

// The probe's "name value" lines.
std::map<std::string, double> probe(const std::string& arguments) {
  std::map<std::string, double> figures;
  std::istringstream lines(shell(PROBE + " " + arguments, true));
  std::string name;
  double value;
  while (lines >> name >> value) figures[name] = value;
  return figures;
}

// Right and Left move the bar, and each redraws the list after a retrace wait.
const char* const ZEB_KEYS = "keys 40 '\\033[C' '\\033[D' -- ";
constexpr double FRAME_US = 1e6 / 70;

bool have_demo_pack(TempDir& dir) {
  const std::string pack = std::string(ZEB_BUILD_DIR) + "/demo.pak";
  if (!std::filesystem::exists(pack)) return false;
  std::filesystem::copy_file(pack, dir.file("demo.pak"));
  return true;
}

}  // namespace

TEST(ZebTiming, AKeyShowsInTheTerminalAsSoonAsInAPlainProgramsBesideIt) {
  TempDir dir;
  if (!have_demo_pack(dir)) GTEST_SKIP() << "no demo pack in the build";
  const auto plain = probe(std::string(ZEB_KEYS) + PLAIN);
  // The logo waits for a key; then the list.
  const auto zeb = probe(std::string("--start=' ' ") + ZEB_KEYS + ZEB_BINARY + " --display=terminal demo.pak");
  ASSERT_EQ(plain.count("median_us"), 1u);
  ASSERT_EQ(zeb.count("median_us"), 1u);
  std::printf("key to first byte: ZEB median %.0f us, worst %.0f us; a plain program redrawing two rows: median "
              "%.0f us, worst %.0f us\n",
              zeb.at("median_us"), zeb.at("worst_us"), plain.at("median_us"), plain.at("worst_us"));
  EXPECT_EQ(zeb.at("keys"), 40);
  // The list's redraw waits for a retrace, which may take up to a frame; the machine
  // lands on it at once after a key, so half a frame is room for a loaded host.
  EXPECT_LE(zeb.at("median_us"), plain.at("median_us") + FRAME_US / 2);
  EXPECT_LE(zeb.at("worst_us"), plain.at("worst_us") + FRAME_US);
}

TEST(ZebTiming, TheBrowserSleepsInTheTerminalWhileNobodyTypes) {
  TempDir dir;
  if (!have_demo_pack(dir)) GTEST_SKIP() << "no demo pack in the build";
  // The baseline wakes 70 times a second, as the machine's frames do, for nothing.
  const auto idle = probe("idle 4 -- " + PLAIN + " --tick-hz=70");
  const auto zeb = probe(std::string("--start=' ' idle 4 -- ") + ZEB_BINARY + " --display=terminal demo.pak");
  ASSERT_EQ(idle.count("wakeups_per_second"), 1u);
  ASSERT_EQ(zeb.count("wakeups_per_second"), 1u);
  std::printf("idle at the browser: ZEB %.2f %% of a core, %.1f wake-ups a second; a program woken 70 times a "
              "second: %.2f %%, %.1f\n",
              zeb.at("cpu_percent"), zeb.at("wakeups_per_second"), idle.at("cpu_percent"),
              idle.at("wakeups_per_second"));
  EXPECT_LE(zeb.at("wakeups_per_second"), idle.at("wakeups_per_second") + 10);
  EXPECT_LT(zeb.at("cpu_percent"), 2.0);
}
