// ZEB's window on a virtual X server, measured from outside beside a plain SDL2 program
// of the same size in the same run: how long a key takes to change the picture.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/test_support.h"
#include "tests/platform/window_harness.h"

namespace {

using window_harness::VirtualDisplay;

const std::string PROBE = std::string(ZEB_BUILD_DIR) + "/bench/x_key_probe";
const std::string PLAIN = std::string(ZEB_BUILD_DIR) + "/bench/plain_window";
constexpr double FRAME_US = 1e6 / 70;

// A program on the display, ended with the object.
class Shown {
 public:
  Shown(const VirtualDisplay& display, std::vector<std::string> args) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("DISPLAY", display.name().c_str(), 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~Shown() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  Shown(const Shown&) = delete;
  Shown& operator=(const Shown&) = delete;

 private:
  pid_t pid_ = -1;
};

std::map<std::string, double> probe(const VirtualDisplay& display, const std::string& arguments) {
  std::map<std::string, double> figures;
  std::istringstream lines(display.run(PROBE + " " + arguments));
  std::string name;
  double value;
  while (lines >> name >> value) figures[name] = value;
  return figures;
}

}  // namespace

TEST(ZebTiming, AKeyShowsInTheWindowAsSoonAsInAPlainSdlProgramsBesideIt) {
  if (!std::filesystem::exists(PROBE) || !std::filesystem::exists(PLAIN))
    GTEST_SKIP() << "this build has no window measure (SDL2, Xlib, XTEST or DAMAGE missing)";
  if (!window_harness::have("Xvfb") || !window_harness::have("xdpyinfo")) GTEST_SKIP() << "Xvfb is not installed";
  const std::string pack = std::string(ZEB_BUILD_DIR) + "/demo.pak";
  if (!std::filesystem::exists(pack)) GTEST_SKIP() << "no demo pack in the build";
  TempDir dir;
  std::filesystem::copy_file(pack, dir.file("demo.pak"));
  VirtualDisplay display;
  ASSERT_TRUE(display.ready());
  std::map<std::string, double> plain, zeb;
  {
    Shown shown(display, {PLAIN});
    // The first key after the focus came may be lost: one to start with.
    plain = probe(display, "--start=space plain_window 30 Right Left");
  }
  {
    Shown shown(display, {ZEB_BINARY, "--display=window", "demo.pak"});
    // The logo waits for a key; then Right and Left move the list's bar.
    zeb = probe(display, "--start=space zeb 30 Right Left");
  }
  ASSERT_EQ(plain.count("median_us"), 1u) << "the plain program's window gave no figures";
  ASSERT_EQ(zeb.count("median_us"), 1u) << "ZEB's window gave no figures";
  std::printf("key to changed picture: ZEB median %.0f us, worst %.0f us; a plain SDL2 program of the window's size: "
              "median %.0f us, worst %.0f us\n",
              zeb.at("median_us"), zeb.at("worst_us"), plain.at("median_us"), plain.at("worst_us"));
  EXPECT_EQ(zeb.at("keys"), 30);
  // The list's redraw waits for a retrace: up to a frame in the median, two at worst.
  EXPECT_LE(zeb.at("median_us"), plain.at("median_us") + FRAME_US);
  EXPECT_LE(zeb.at("worst_us"), plain.at("worst_us") + 2 * FRAME_US);
}
