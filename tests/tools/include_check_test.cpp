// The build's include check: a program folder includes its own headers, those of the
// floors below it and the machine's interface; a header of a floor above, of a folder on
// its own floor, of the machine's internals or of the host fails the check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/platform/test_support.h"
#include "tests/platform/tmux.h"

namespace {

TEST(IncludeCheck, RefusesEveryIncludeThatClimbs) {
  struct Case {
    const char* file;
    const char* include;
    bool allowed;
  };
  const Case cases[] = {
      {"dialog/a.cpp", "\"pack/pack_state.h\"", true},
      {"browser/a.cpp", "\"editing/editing.h\"", true},
      {"editing/a.cpp", "\"formats/pcx.h\"", true},
      {"converter/a.cpp", "\"platform/crt.h\"", true},
      {"support/a.cpp", "<cstring>", true},
      {"pack/a.cpp", "\"dialog/text_screens.h\"", false},
      {"support/a.cpp", "\"pack/pack_state.h\"", false},
      {"editing/a.cpp", "\"viewers/pcx.h\"", false},
      {"viewers/a.cpp", "\"sound/play_wav_entry.h\"", false},
      {"dialog/a.cpp", "\"browser/browse.h\"", false},
      {"formats/a.cpp", "\"platform/pc.h\"", false},
      {"sound/a.cpp", "\"platform/machine.h\"", false},
      {"viewers/a.cpp", "<cstdio>", false},
      {"converter/a.cpp", "\"support/primitives.h\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " includes " + c.include);
    TempDir dir;
    const std::filesystem::path file(c.file);
    std::filesystem::create_directories(file.parent_path());
    write_file(c.file, std::string("#include ") + c.include + "\n");
    const std::string out = shell("cmake -DSOURCE_DIR=" + dir.path() + " -DSTAMP=" + dir.file("stamp") + " -P " +
                                  ZEB_SOURCE_DIR + "/cmake/check_program_includes.cmake");
    EXPECT_EQ(std::filesystem::exists("stamp"), c.allowed) << out;
    if (!c.allowed) {
      EXPECT_NE(out.find(c.file), std::string::npos) << out;
    }
  }
}

}  // namespace
