// Helpers for tests of the text screens, the browser and the information page: a fresh
// machine in a temporary directory, screen images of our own under needed\, a key
// script typed by the headless front end, and the screen read back as text rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/frontends/headless.h"
#include "platform/frontends/key_script.h"
#include "platform/machine.h"
#include "platform/frontends/screen_dump.h"
#include "tests/browser/pack_fixture.h"

// A screen image whose every cell holds `character` in `attribute`, and row r (from 1)
// starts with the letter 'a' + r - 1 so that a misplaced row shows.
inline std::string screen_image(char character, uint8_t attribute) {
  std::string s;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      s += col == 1 ? char('a' + row - 1) : character;
      s += char(attribute);
    }
  return s;
}

// A font in which character c has every row c, easy to tell from the ROM font.
inline std::string test_font() {
  std::string f;
  for (int c = 0; c < 256; ++c) f += std::string(16, char(c));
  return f;
}

inline void write_needed(const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories("needed");
  write_file("needed/" + name, bytes);
}

// The four screens and the font, each with its own fill character.
inline void write_test_support_files() {
  write_needed("zeb.fnt", test_font());
  write_needed("zeb.bin", screen_image('B', 0x17));
  write_needed("small.bin", screen_image('D', 0x27));
  write_needed("zebhelp.bin", screen_image('H', 0x37));
  write_needed("zebend.bin", screen_image('E', 0x47));
}

// One row (from 1) of the screen as UTF-8, 80 characters.
inline std::string screen_row(Machine& m, int row) {
  const std::string all = text_screen_utf8(m);
  size_t start = 0;
  for (int r = 1; r < row; ++r) start = all.find('\n', start) + 1;
  return all.substr(start, all.find('\n', start) - start);
}

// One row (from 1) of attributes, 80 bytes.
inline std::string attribute_row(Machine& m, int row) {
  const uint8_t* text = m.text_memory();
  std::string out;
  for (int col = 0; col < 80; ++col) out += char(text[((row - 1) * 80 + col) * 2 + 1]);
  return out;
}

// The 80 characters of a row built from pieces placed at 1-based columns.
struct Piece {
  int column;
  std::string text;  // UTF-8, one character per column
};
inline std::string row_of(const std::vector<Piece>& pieces) {
  std::vector<std::string> cells(80, " ");
  for (const Piece& p : pieces) {
    size_t i = 0;
    int col = p.column;
    while (i < p.text.size() && col <= 80) {
      size_t len = 1;
      const unsigned char b = static_cast<unsigned char>(p.text[i]);
      if (b >= 0xF0) len = 4;
      else if (b >= 0xE0) len = 3;
      else if (b >= 0xC0) len = 2;
      cells[size_t(col - 1)] = p.text.substr(i, len);
      i += len;
      ++col;
    }
  }
  std::string out;
  for (const auto& c : cells) out += c;
  return out;
}

inline std::vector<ScriptItem> key_script(const std::string& text) {
  std::vector<ScriptItem> items;
  std::string error;
  EXPECT_TRUE(parse_key_script(text, items, error)) << error;
  return items;
}

class ScreenTest : public testing::Test {
 protected:
  void SetUp() override { reset_program_state(); }
  void TearDown() override { m.set_front_end(nullptr); }

  // Types `script` (key script syntax) from now on; dumps go to the temporary directory.
  void keys(const std::string& script) {
    front_ = std::make_unique<HeadlessFrontEnd>(key_script(script), dir.path());
    m.set_front_end(front_.get());
    front_->start(m);
  }
  std::string dumped_text(const std::string& name) { return read_file(dir.file(name + ".txt")); }
  std::string dumped_row(const std::string& name, int row) {
    const std::string all = dumped_text(name);
    size_t start = 0;
    for (int r = 1; r < row; ++r) start = all.find('\n', start) + 1;
    return all.substr(start, all.find('\n', start) - start);
  }
  std::string dumped_attributes(const std::string& name, int row) {
    const std::string all = read_file(dir.file(name + ".attr"));
    return all.substr(size_t(row - 1) * 161, 160);
  }

  TempDir dir;
  Machine m;
  MachineScope scope{m};
  std::unique_ptr<HeadlessFrontEnd> front_;
};

inline std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Types raw keys one at a time as the program waits for them, and copies video memory
// at the marked moments (a step with a name instead of a key), like a key script.
struct KeyFeeder : FrontEnd {
  struct Step {
    Key key;
    std::string snapshot;  // not empty: copy the screen here instead of typing
  };
  std::vector<Step> steps;
  size_t next = 0;
  std::map<std::string, std::string> snapshots;

  void add_keys(const std::vector<Key>& keys) {
    for (Key k : keys) steps.push_back({k, ""});
  }
  void add_snapshot(const std::string& name) { steps.push_back({Key{}, name}); }
  void input_wanted(Machine& m) override {
    while (next < steps.size() && !steps[next].snapshot.empty()) {
      snapshots[steps[next].snapshot] = std::string(reinterpret_cast<char*>(m.text_memory()), 4000);
      ++next;
    }
    if (next < steps.size()) m.type_key(steps[next++].key);
  }
  bool input_exhausted() const override { return next >= steps.size(); }
};

// Where the browser's view stands on a screen of 4,000 bytes: the number printed on the
// first list row (0 when it is blank) and the 1-based screen rows wholly yellow on red.
struct ListView {
  int first_number;
  std::vector<int> highlighted_rows;
};
inline ListView list_view(const std::string& screen) {
  ListView v{0, {}};
  std::string digits;
  for (int col = 2; col <= 4; ++col) digits += screen[size_t((5 * 80 + col - 1) * 2)];
  v.first_number = std::atoi(digits.c_str());
  for (int row = 1; row <= 25; ++row) {
    bool all = true;
    for (int col = 0; col < 80; ++col) all = all && uint8_t(screen[size_t(((row - 1) * 80 + col) * 2 + 1)]) == 0x4E;
    if (all) v.highlighted_rows.push_back(row);
  }
  return v;
}
