// The names an entry gives its extracted file: the helpers on the 56-byte name field,
// and the rules that keep every extraction inside the directory the user chose.
#include <gtest/gtest.h>

#include <cstring>

#include "pack/pack_state.h"
#include "editing/editing.h"

namespace {

void set_name(const std::string& name) {
  reset_pack_state();
  pack_state.count = 1;
  std::memcpy(pack_state.entries[0].name, name.data(), std::min<size_t>(name.size(), 56));
}

TEST(EntryNames, SlashesBaseNameAndBackslashPath) {
  const struct {
    std::string name;
    uint16_t slashes;
    std::string base;
    std::string backslashed;
  } cases[] = {
      {"sound/misc/water1.wav", 2, "water1.wav", "sound\\misc\\water1.wav"},
      {"maps/e1m1.bsp", 1, "e1m1.bsp", "maps\\e1m1.bsp"},
      {"quake.rc", 0, "quake.rc", "quake.rc"},
      {"maps/", 1, "maps/", "maps\\"},  // nothing after the last '/': the whole name
      {"", 0, "", ""},
      {std::string(50, 'a') + "/b.wav", 1, "b.wav", std::string(50, 'a') + "\\b.wav"},
  };
  for (const auto& c : cases) {
    set_name(c.name);
    char out[256];
    EXPECT_EQ(count_slashes(0), c.slashes) << c.name;
    base_name(0, out);
    EXPECT_EQ(std::string(out), c.base) << c.name;
    backslash_path(0, out);
    EXPECT_EQ(std::string(out), c.backslashed) << c.name;
  }
  // All 56 bytes count, those after the terminator as well; a full field has no NUL.
  set_name(std::string("a.wav\0//", 8));
  EXPECT_EQ(count_slashes(0), 2);
  set_name(std::string(55, 'x') + "/");
  EXPECT_EQ(count_slashes(0), 1);
  char out[256];
  base_name(0, out);
  EXPECT_EQ(std::string(out), std::string(55, 'x') + "/");
}

// Where each name may be written: under its path below the base directory (extract all
// with full path) and as a plain file of the current directory (F1, flat extract all).
TEST(EntryNames, PathEscapeTable) {
  const struct {
    const char* name;
    bool escapes;      // under its path: skipped
    const char* flat;  // as a plain file; "" when there is none
  } cases[] = {
      {"sound/misc/water1.wav", false, "water1.wav"},
      {"quake.rc", false, "quake.rc"},
      {"a//b.wav", false, "b.wav"},
      {"./a.wav", false, "a.wav"},
      {"a/..b/c..", false, "c.."},
      {"...", false, "..."},
      {"/etc/passwd", true, "passwd"},
      {"\\autoexec.bat", true, "autoexec.bat"},
      {"C:\\autoexec.bat", true, "autoexec.bat"},
      {"c:evil.txt", true, "evil.txt"},
      {"../up.txt", true, "up.txt"},
      {"..\\up.txt", true, "up.txt"},
      {"a/../../up.txt", true, "up.txt"},
      {"a\\..\\..\\up.txt", true, "up.txt"},
      {"sound/..", true, ""},
      {"..", true, ""},
      {"maps/", false, "maps"},
      {"a/b/", false, "b"},
      {".", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    set_name(c.name);
    EXPECT_EQ(entry_path_escapes(0) != 0, c.escapes) << c.name;
    char out[256];
    const uint16_t usable = flat_output_name(0, out);
    EXPECT_EQ(usable != 0, c.flat[0] != '\0') << c.name;
    if (usable) {
      EXPECT_STREQ(out, c.flat) << c.name;
    }
  }
}

}  // namespace
