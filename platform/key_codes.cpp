/*
 * Turns a key's name or a typed character into the (scan code, character) pair the keyboard buffer
 * holds. Both lookups search constant tables and share no other state, and on failure they return
 * false and leave the caller's `key` as it was.
 */
#include "platform/key_codes.h"

#include <cstring>

namespace {

struct NamedKey {
  const char* name;
  uint8_t scan;
  uint8_t character;
};

// Grey and keypad keys share a scan code, so only the character tells them apart: "Up" is 48h with
// E0h, "KPUp" 48h with 0.
const NamedKey NAMED[] = {
    {"Esc", scan::ESC, 0x1B},       {"Enter", scan::ENTER, 0x0D},   {"Tab", scan::TAB, 0x09},
    {"Space", scan::SPACE, 0x20},   {"Backspace", scan::BACKSPACE, 0x08},
    {"F1", 0x3B, 0},  {"F2", 0x3C, 0},  {"F3", 0x3D, 0},  {"F4", 0x3E, 0},  {"F5", 0x3F, 0},
    {"F6", 0x40, 0},  {"F7", 0x41, 0},  {"F8", 0x42, 0},  {"F9", 0x43, 0},  {"F10", 0x44, 0},
    {"F11", scan::F11, 0},          {"F12", scan::F12, 0},
    // The grey keys between the main keyboard and the keypad.
    {"Up", scan::UP, 0xE0},         {"Down", scan::DOWN, 0xE0},     {"Left", scan::LEFT, 0xE0},
    {"Right", scan::RIGHT, 0xE0},   {"Home", scan::HOME, 0xE0},     {"End", scan::END, 0xE0},
    {"PgUp", scan::PGUP, 0xE0},     {"PgDn", scan::PGDN, 0xE0},     {"Ins", scan::INS, 0xE0},
    {"Del", scan::DEL, 0xE0},
    // The same keys on the keypad with Num Lock off.
    {"KPUp", scan::UP, 0},          {"KPDown", scan::DOWN, 0},      {"KPLeft", scan::LEFT, 0},
    {"KPRight", scan::RIGHT, 0},    {"KPHome", scan::HOME, 0},      {"KPEnd", scan::END, 0},
    {"KPPgUp", scan::PGUP, 0},      {"KPPgDn", scan::PGDN, 0},      {"KPIns", scan::INS, 0},
    {"KPDel", scan::DEL, 0},
    {"KP+", scan::KP_PLUS, '+'},    {"KP-", scan::KP_MINUS, '-'},
};

// Scan codes of the US layout's printable keys, unshifted and shifted.
const char* const ROWS[][3] = {
    {"1234567890-=", "!@#$%^&*()_+", "\x02"},
    {"qwertyuiop[]", "QWERTYUIOP{}", "\x10"},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", "\x1E"},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", "\x2B"},
};

}  // namespace

// The match is exact, case included: "esc" or a plain "a" finds nothing.
bool key_for_name(const std::string& name, Key& key) {
  for (const NamedKey& k : NAMED) {
    if (name == k.name) {
      key = Key{k.scan, k.character};
      return true;
    }
  }
  return false;
}

bool key_for_character(uint8_t c, Key& key) {
  switch (c) {
    case ' ': key = Key{scan::SPACE, ' '}; return true;
    case '\r': key = Key{scan::ENTER, '\r'}; return true;
    // A line feed becomes Enter's own character, 0Dh, so text with either line ending presses the
    // same key.
    case '\n': key = Key{scan::ENTER, '\r'}; return true;
    case '\t': key = Key{scan::TAB, '\t'}; return true;
    case 0x08: key = Key{scan::BACKSPACE, 0x08}; return true;
    case 0x1B: key = Key{scan::ESC, 0x1B}; return true;
    default: break;
  }
  // Scan codes run consecutively along a row, so a key's code is the row's first plus its column:
  // '%' is column 4 of the shifted digits, 02h + 4 = 06h.
  for (const auto& row : ROWS) {
    const uint8_t first = uint8_t(row[2][0]);
    for (int shifted = 0; shifted < 2; ++shifted) {
      const char* p = std::strchr(row[shifted], c);
      // strchr also finds a string's terminating zero, so without the test character 0 would pass
      // for a key one past the row's end.
      if (c != 0 && p) {
        key = Key{uint8_t(first + (p - row[shifted])), c};
        return true;
      }
    }
  }
  if (c >= 0x80) {  // typed with Alt and the keypad: no scan code
    key = Key{0, c};
    return true;
  }
  // Left over are 0, 7Fh and the control codes not handled above.
  return false;
}
