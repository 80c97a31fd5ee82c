// Keys typed at the name prompts: Backspace erases, control codes are not taken into
// a name, Esc cancels the operation with nothing changed. Checked through the bytes of
// the pack and the files the operations leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "tests/editing/editing_fixture.h"

namespace {

// A key script with keys no script token names spliced in.
struct Typed {
  std::vector<ScriptItem> items;
  Typed& script(const std::string& text) {
    for (const ScriptItem& i : key_script(text)) items.push_back(i);
    return *this;
  }
  Typed& key(uint8_t scan, uint8_t character) {
    ScriptItem i;
    i.key = Key{scan, character};
    items.push_back(i);
    return *this;
  }
};

std::string lmp(int32_t width, int32_t height) {
  return lmp_bytes(width, height, std::string(size_t(width * height), char(7)));
}

std::string repeated(const std::string& token, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += token;
  return out;
}

std::set<std::string> files_below(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    out.insert(std::filesystem::relative(e.path(), dir).string());
  return out;
}

TEST(NamePrompt, RenameStoresWhatTheScreenShows) {
  const std::string q300(300, 'q');
  const struct {
    const char* what;
    Typed keys;
    std::string name;
  } cases[] = {
      {"plain", Typed().script(R"("maps/b.bsp" Enter)"), "maps/b.bsp"},
      {"Backspace at the start", Typed().script(R"(Backspace Backspace "ab" Enter)"), "ab"},
      {"Backspace in the middle", Typed().script(R"("abc" Backspace Backspace "x" Enter)"), "ax"},
      {"all erased, then typed again", Typed().script(R"("abc" Backspace Backspace Backspace Backspace "zz" Enter)"), "zz"},
      // 255 characters are taken; the 45 beyond them are not, so 210 Backspaces leave 45.
      {"Backspace after the maximum",
       Typed().script(typed(q300) + repeated(" Backspace", 210) + R"( "end" Enter)"),
       std::string(45, 'q') + "end"},
      {"control codes and extended keys",
       Typed()
           .key(0x1C, 0x0A)   // Ctrl-Enter, a line end: skipped before a word
           .script(R"("a")")
           .key(0x1E, 0x01)   // Ctrl-A
           .key(0x2C, 0x1A)   // Ctrl-Z
           .key(0x0E, 0x7F)   // Ctrl-Backspace
           .key(0x3B, 0x00)   // F1
           .key(0x48, 0xE0)   // grey Up
           .key(0x00, 0x00)   // a NUL key
           .script(R"("b" Enter)"),
       "ab"},
      {"leading blanks and empty Enters skipped, a tab not taken",
       Typed().script(R"(Enter Space Tab Enter "ab" Tab Enter)"), "ab"},
      {"blanks inside a name are kept, those at its end dropped", Typed().script(R"("my tink.wav  " Enter)"),
       "my tink.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w;
    std::vector<FixtureEntry> entries = sample_entries(3);
    w.load(pack_bytes(entries));
    w.keys(c.keys.items);
    ASSERT_EQ(w.run([] { rename_entry(1); }), -1);
    entries[1].name = c.name.substr(0, 55);
    EXPECT_EQ(w.file("pack.pak"), pack_bytes(entries));
    EXPECT_EQ(entry_name(pack_state.entries[1]), c.name.substr(0, 55));
  }
}

TEST(NamePrompt, EscCancelsEveryOperationWithNothingChanged) {
  const struct {
    const char* what;
    const char* keys;
    void (*operation)();
    const char* shown;  // a line the operation leaves when it ends as after "no", or ""
  } cases[] = {
      {"F1, the PCX name", R"(y "pic.pcx" Esc)", [] { extract_entry(0, 0, 0); }, ""},
      {"F2, the folder", R"(y "sub" Esc x)", [] { extract_all(); }, "Phew! Finished extracting. Press a key..."},
      {"F2, the folder after a wrong one", R"(y "nowhere" Enter "su" Backspace Esc x)", [] { extract_all(); },
       "Phew! Finished extracting. Press a key..."},
      {"F4, the path", R"("in.bin" Esc)", [] { import_file(); }, ""},
      {"F4, the entry's name", R"("in.bin" Enter "new.wav" Esc)", [] { import_file(); }, ""},
      {"F7, the pack's name", R"(y "new.pak" Esc)", [] { rebuild_pack(); }, ""},
      {"F8, the new name", R"("abc" Backspace Esc)", [] { rename_entry(0); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w;
    std::filesystem::create_directories(w.dir.file("sub"));
    write_file("in.bin", pattern(5000, 3));
    const std::vector<FixtureEntry> entries = {{"gfx/pic.lmp", lmp(4, 3)}, {"a/b.wav", pattern(300, 1)}};
    const std::string old = pack_bytes(entries);
    w.load(old);
    w.keys(c.keys);
    const std::set<std::string> before = files_below(w.dir.path());
    char cwd_before[260];
    current_directory(cwd_before);
    // Every key taken, and the operation back in the browser (no wait for another key).
    ASSERT_EQ(w.run(c.operation), -1);
    EXPECT_EQ(w.file("pack.pak"), old);
    EXPECT_EQ(files_below(w.dir.path()), before);
    ASSERT_EQ(pack_state.count, 2);
    EXPECT_EQ(entry_name(pack_state.entries[0]), "gfx/pic.lmp");
    EXPECT_EQ(entry_name(pack_state.entries[1]), "a/b.wav");
    EXPECT_STREQ(pack_path, "pack.pak");
    char cwd_after[260];
    current_directory(cwd_after);
    EXPECT_STREQ(cwd_after, cwd_before);
    if (*c.shown) {
      EXPECT_NE(w.dialog().find(c.shown), std::string::npos) << w.dialog();
    }
    // An operation that goes on after the cancel still works on the pack as it was.
    w.keys(R"("in.bin" Enter "new.wav" Enter)");
    ASSERT_EQ(w.run(import_file), -1);
    const auto pak = read_pak(w.file("pack.pak"));
    ASSERT_TRUE(pak.has_value());
    ASSERT_EQ(pak->entries.size(), 3u);
    EXPECT_EQ(pak->entries[2].name, "new.wav");
  }
}

}  // namespace
