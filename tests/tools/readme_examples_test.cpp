// The README's example command lines, run as written against the build: the headless
// `make run` example and the key script example give status 0 and their dumps, and
// `make run` builds ZEB alone, not every test.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/run_binary.h"

namespace {

const std::string README = std::string(ZEB_SOURCE_DIR) + "/README.md";
const std::string DEMO_PACK = std::string(ZEB_BUILD_DIR) + "/demo.pak";

// The groups of the first README line that matches `pattern` (the whole match first);
// empty when none does.
std::vector<std::string> readme_line(const std::regex& pattern) {
  std::istringstream lines(read_file(README));
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, pattern)) return std::vector<std::string>(m.begin(), m.end());
  }
  return {};
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// echo 'KEYS' | make run ZEB_OPTIONS='OPTIONS': ZEB with those options on the demo pack
// in its run folder, the keys on standard input.
TEST(ReadmeExamples, HeadlessMakeRunEndsWithStatusZero) {
  const std::vector<std::string> m = readme_line(std::regex(R"(echo '([^']*)' \| make run ZEB_OPTIONS='([^']*)')"));
  ASSERT_FALSE(m.empty()) << "no headless make run example in the README";
  const std::string keys = m[1], options = m[2];
  TempDir dir;
  std::filesystem::copy_file(DEMO_PACK, "demo.pak");
  std::vector<std::string> args = words(options);
  args.push_back("demo.pak");
  const RunResult r = run_binary(ZEB_BINARY, args, keys);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The example says where the information screen lands: the run folder.
  const std::vector<std::string> dump = readme_line(std::regex(R"(information screen in `build/default/run/(\w+\.txt)`)"));
  ASSERT_FALSE(dump.empty());
  EXPECT_NE(read_file(dump[1]).find("PackName: demo.pak"), std::string::npos) << read_file(dump[1]);
}

// zeb OPTIONS pak0.pak <<< 'KEYS', on the demo pack as pak0.pak.
TEST(ReadmeExamples, KeyScriptExampleEndsWithStatusZero) {
  const std::vector<std::string> m = readme_line(std::regex(R"(`zeb ((?:--\S+ )+)pak0\.pak <<< '([^']*)'`)"));
  ASSERT_FALSE(m.empty()) << "no key script example in the README";
  const std::string options = m[1], keys = m[2];
  TempDir dir;
  std::filesystem::copy_file(DEMO_PACK, "pak0.pak");
  std::vector<std::string> args = words(options);
  args.push_back("pak0.pak");
  const RunResult r = run_binary(ZEB_BINARY, args, keys);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file("out/list.txt").find("default.cfg"), std::string::npos) << read_file("out/list.txt");
}

// What `make run` would do (make -n prints its recipe without running it): every build
// step names ZEB's target, whose dependencies are the support files and the demo pack.
TEST(ReadmeExamples, MakeRunBuildsZebAlone) {
  if (!std::filesystem::exists("/usr/bin/make")) GTEST_SKIP() << "make is not installed";
  const std::string preset = std::filesystem::path(ZEB_BUILD_DIR).filename().string();
  TempDir dir;
  const RunResult r = run_binary("/usr/bin/make", {"-n", "-C", ZEB_SOURCE_DIR, "run", "PRESET=" + preset});
  ASSERT_EQ(r.status, 0) << r.err;
  int builds = 0;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (line.find("cmake --build") != std::string::npos) {
      ++builds;
      EXPECT_EQ(line, "cmake --build --preset " + preset + " --target zeb");
    }
  EXPECT_EQ(builds, 1) << r.out;
  EXPECT_NE(r.out.find("cd build/" + preset + "/run && ../zeb"), std::string::npos) << r.out;
}

}  // namespace
