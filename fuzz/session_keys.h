// The whole-session target's input and its key alphabet, shared by the target and the
// tool that makes its seeds.
//
// An input is a byte of flags, a byte N, N bytes of key program (at most SESSION_MAX_KEYS
// of them are used) and then the pack. Each key-program byte picks one token of
// SESSION_TOKENS (the byte modulo their number): a key, a digit or letter a dialog or the
// model view takes, `wait=0` (the next key is typed ahead, at once, rather than when the
// program waits for it), or a word typed and Enter. The tokens are key-script text, so
// a decoded program is a key script that the real zeb runs the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Flags of the first byte.
constexpr uint8_t SESSION_READ_ONLY = 1;    // the pack has no write permission (chmod 0444)
constexpr uint8_t SESSION_MISSING = 2;      // ZEB is started on new.pak, which does not exist
constexpr uint8_t SESSION_NO_BLASTER = 4;   // no BLASTER variable: the sound card dialog
constexpr uint8_t SESSION_NO_CARD = 8;      // no Sound Blaster in the machine

constexpr size_t SESSION_MAX_KEYS = 40;
constexpr size_t SESSION_MAX_PACK = 64 * 1024;

struct SessionToken {
  const char* name;    // as the seed programs write it
  const char* script;  // what it types, in key-script text
};

#define SESSION_LONG_60 "abcdefghij0123456789abcdefghij0123456789abcdefghij0123456789"
#define SESSION_LONG_10 "0123456789"
#define SESSION_LONG_100 SESSION_LONG_10 SESSION_LONG_10 SESSION_LONG_10 SESSION_LONG_10 SESSION_LONG_10 \
  SESSION_LONG_10 SESSION_LONG_10 SESSION_LONG_10 SESSION_LONG_10 SESSION_LONG_10

inline constexpr SessionToken SESSION_TOKENS[] = {
    // Keys of the browser, the prompts and the viewers.
    {"Esc", "Esc"}, {"Enter", "Enter"}, {"Space", "Space"}, {"Backspace", "Backspace"}, {"Tab", "Tab"},
    {"F1", "F1"}, {"F2", "F2"}, {"F3", "F3"}, {"F4", "F4"}, {"F5", "F5"}, {"F6", "F6"},
    {"F7", "F7"}, {"F8", "F8"}, {"F9", "F9"}, {"F10", "F10"}, {"F11", "F11"},
    {"Up", "Up"}, {"Down", "Down"}, {"Left", "Left"}, {"Right", "Right"}, {"Home", "Home"},
    {"End", "End"}, {"PgUp", "PgUp"}, {"PgDn", "PgDn"}, {"Del", "Del"}, {"KP+", "KP+"}, {"KP-", "KP-"},
    // Answers (y/n, the model's s/m/c), the model view's letters, the skins' + - 0.
    {"y", "y"}, {"n", "n"}, {"s", "s"}, {"m", "m"}, {"c", "c"}, {"a", "a"}, {"z", "z"}, {"x", "x"},
    {"d", "d"}, {"b", "b"}, {"v", "v"}, {"[", "["}, {"]", "]"}, {"+", "+"}, {"-", "-"},
    // Digits of the sound card dialog.
    {"0", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"5", "5"}, {"7", "7"}, {"9", "9"},
    {"wait=0", "wait=0"},
    // Words, each with Enter: files the run finds or makes, the pack's own name in two
    // spellings, directories, a name for an entry, and names too long for an entry (60)
    // and for the prompt's buffer (300).
    {"\"a.wav\"", "\"a.wav\" Enter"}, {"\"x\"", "\"x\" Enter"}, {"\".\"", "\".\" Enter"},
    {"\"..\"", "\"..\" Enter"}, {"\"sub\"", "\"sub\" Enter"}, {"\"sub/f.txt\"", "\"sub/f.txt\" Enter"},
    {"\"in.txt\"", "\"in.txt\" Enter"}, {"\"empty\"", "\"empty\" Enter"}, {"\"new.pak\"", "\"new.pak\" Enter"},
    {"\"fuzz.pak\"", "\"fuzz.pak\" Enter"}, {"\"FUZZ.PAK\"", "\"FUZZ.PAK\" Enter"},
    {"\"gfx/pic.lmp\"", "\"gfx/pic.lmp\" Enter"},
    {"long-name", "\"" SESSION_LONG_60 "\" Enter"},
    {"overlong-name", "\"" SESSION_LONG_100 SESSION_LONG_100 SESSION_LONG_100 "\" Enter"},
};
inline constexpr size_t SESSION_TOKEN_COUNT = sizeof SESSION_TOKENS / sizeof SESSION_TOKENS[0];

// The key script of a key program: its tokens joined by blanks. Of `wait=0`s in a row
// one is kept, and one with no key after it is dropped (a script cannot end with one).
inline std::string session_script(const uint8_t* program, size_t count) {
  std::vector<std::string_view> tokens;
  for (size_t i = 0; i < count; ++i) {
    const SessionToken& t = SESSION_TOKENS[program[i] % SESSION_TOKEN_COUNT];
    const bool wait = std::string_view(t.name) == "wait=0";
    if (wait && !tokens.empty() && tokens.back() == "wait=0") continue;
    tokens.push_back(t.script);
  }
  if (!tokens.empty() && tokens.back() == "wait=0") tokens.pop_back();
  std::string script;
  for (std::string_view t : tokens) {
    if (!script.empty()) script += ' ';
    script += t;
  }
  return script;
}
