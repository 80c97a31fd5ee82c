// Helpers for the tests of the editing operations: a fresh machine in its own temporary
// directory with a pack loaded and keys typed, and a reader of PAK files of the test's
// own, independent of the program's loader.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pack/pack_state.h"
#include "editing/editing.h"
#include "platform/frontends/headless.h"
#include "platform/machine.h"
#include "tests/browser/pack_fixture.h"
#include "tests/browser/screen_fixture.h"

struct PakFile {
  int32_t dir_offset = 0, dir_length = 0;
  std::vector<FixtureEntry> entries;  // name up to its NUL, data as the record says
};

// Reads a PAK as an engine would: the header, the directory, each entry's bytes, all
// inside the file; nullopt for anything that does not hold together.
inline std::optional<PakFile> read_pak(const std::string& bytes) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "PACK") != 0) return std::nullopt;
  PakFile pak;
  pak.dir_offset = int32_at(bytes, 4);
  pak.dir_length = int32_at(bytes, 8);
  if (pak.dir_offset < 12 || pak.dir_length < 0 || int64_t(pak.dir_offset) + pak.dir_length > int64_t(bytes.size()))
    return std::nullopt;
  for (int32_t at = pak.dir_offset; at + 64 <= pak.dir_offset + pak.dir_length; at += 64) {
    const std::string name = bytes.substr(size_t(at), 56);
    const int32_t pos = int32_at(bytes, size_t(at) + 56), len = int32_at(bytes, size_t(at) + 60);
    if (pos < 0 || len < 0 || int64_t(pos) + len > int64_t(bytes.size())) return std::nullopt;
    pak.entries.push_back({name.substr(0, name.find('\0')), bytes.substr(size_t(pos), size_t(len))});
  }
  return pak;
}

inline bool same_entries(const std::vector<FixtureEntry>& a, const std::vector<FixtureEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].data != b[i].data) return false;
  return true;
}

// A quoted string of a key script typing `text` (a backslash or quote escaped).
inline std::string typed(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Bytes that differ from run to run would hide a misplaced block: a pattern per seed.
inline std::string pattern(size_t size, unsigned seed) {
  std::string s(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x = x * 1103515245u + 12345u;
    c = char(x >> 16);
  }
  return s;
}

// A fresh machine in a fresh temporary directory (made current before the machine, so
// the machine's DOS starts there), the program state reset, and the support files.
class Workspace {
 public:
  Workspace() {
    reset_program_state();
    // The built screens: the dialog box's inside is blank, its frame in columns 1 and 80.
    std::filesystem::create_directories("needed");
    for (const char* name : {"zeb.fnt", "zeb.bin", "small.bin", "zebhelp.bin", "zebend.bin"})
      std::filesystem::copy_file(std::string(ZEB_BUILD_DIR) + "/needed/" + name, std::string("needed/") + name);
    // And the archive, for the operations that change the current directory.
    open_resource_pack(ZEB_BUILD_DIR "/zeb.tpk");
  }
  ~Workspace() {
    close_resource_pack();
    m.set_front_end(nullptr);
  }

  // Writes and loads the pack under `name`.
  void load(const std::string& bytes, const std::string& name = "pack.pak") {
    write_file(name, bytes);
    set_pack_path(name.c_str());
    ASSERT_EQ(load_pack(name).status, -1);
  }
  // Types `script` from now on (key script syntax); dumps go to the directory.
  void keys(const std::string& script) { keys(key_script(script)); }
  // Keys that no script token names (control codes) as items.
  void keys(std::vector<ScriptItem> items) {
    std::filesystem::create_directories(dir.file("dumps"));
    front = std::make_unique<HeadlessFrontEnd>(std::move(items), dir.file("dumps"), false);
    m.set_front_end(front.get());
    front->start(m);
  }
  // Runs an operation; the exit status when it ended the run (124: it waited for a key
  // the script did not have), -1 when it returned.
  int run(const std::function<void()>& operation) { return exit_status_of(operation); }
  std::string row(int screen_row) { return trimmed(screen_row_of(m, screen_row)); }
  // The dialog's text, rows 17-24 without the frame, each row trimmed, joined by '\n'.
  std::string dialog() {
    std::string out;
    for (int r = 17; r <= 24; ++r) {
      const std::string line = row(r);
      out += line + "\n";
    }
    return out;
  }
  std::string dump_row(const std::string& dump, int screen_row) {
    const std::string all = read_file(dir.file("dumps/" + dump + ".txt"));
    size_t start = 0;
    for (int r = 1; r < screen_row; ++r) start = all.find('\n', start) + 1;
    return trimmed(all.substr(start, all.find('\n', start) - start));
  }
  std::string file(const std::string& name) { return read_file(dir.file(name)); }
  DosFaults& faults() { return m.files().faults; }

  // The text between the dialog's frame columns (2-79), without trailing blanks.
  static std::string trimmed(const std::string& utf8_row) {
    // Column 1 and 80 hold the frame of the dialog image: drop the first and last character.
    std::vector<std::string> cells;
    for (size_t i = 0; i < utf8_row.size();) {
      const unsigned char b = static_cast<unsigned char>(utf8_row[i]);
      const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      cells.push_back(utf8_row.substr(i, len));
      i += len;
    }
    std::string out;
    for (size_t c = 1; c + 1 < cells.size(); ++c) out += cells[c];
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  static std::string screen_row_of(Machine& machine, int r) { return screen_row(machine, r); }

  TempDir dir;
  Machine m;
  MachineScope scope{m};
  std::unique_ptr<HeadlessFrontEnd> front;
};

// Entries laid out as ZEB's writers do: header, data, directory.
inline std::vector<FixtureEntry> sample_entries(int n, size_t size = 300) {
  std::vector<FixtureEntry> out;
  for (int i = 0; i < n; ++i) out.push_back({"dir" + std::to_string(i % 3) + "/e" + std::to_string(i) + ".dat", pattern(size + size_t(i), unsigned(i))});
  return out;
}
