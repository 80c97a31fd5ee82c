// Decodes what a terminal sends for keys (xterm and compatibles, tmux, screen, rxvt,
// the Linux console) into the PC's (scan code, character) pairs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyboard.h"

class TerminalKeyDecoder {
 public:
  static constexpr int64_t ESC_TIMEOUT_MS = 40;  // a lone ESC is the Escape key after this

  // Takes the bytes read at `now_ms`; gives the keys they complete.
  std::vector<Key> feed(const std::string& bytes, int64_t now_ms);
  // Called when nothing arrived: a pending lone ESC becomes Escape after the timeout.
  std::vector<Key> idle(int64_t now_ms);
  bool pending() const { return !buffer_.empty(); }

 private:
  std::vector<Key> decode(bool flush);
  std::string buffer_;
  int64_t esc_since_ms_ = 0;
};

// One escape sequence (after ESC) or -1 if it is a prefix of one, 0 if unknown.
int match_escape_sequence(const std::string& after_esc, Key& key, size_t& length);
