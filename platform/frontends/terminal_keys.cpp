/*
 * Turns the terminal's byte stream into PC keys. Bytes gather in a buffer that decode() empties
 * from the front, one key or sequence at a time; what starts with ESC goes through
 * match_escape_sequence(), which looks up numbered and lettered forms in the helper tables. An
 * unfinished sequence stays in the buffer for the next feed(), or until idle() finds the timeout
 * over and has decode() flush it.
 */
#include "platform/frontends/terminal_keys.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/utf8.h"

namespace {

// The lookup's result is not checked, so pass only names that key_for_name knows.
Key named(const char* name) {
  Key k;
  key_for_name(name, k);
  return k;
}

// "ESC [ n ~" forms.
Key tilde_key(int n, bool& known) {
  // The function key numbers have gaps at 16 and 22, so they are listed rather than computed.
  known = true;
  switch (n) {
    case 1: case 7: return named("Home");
    case 2: return named("Ins");
    case 3: return named("Del");
    case 4: case 8: return named("End");
    case 5: return named("PgUp");
    case 6: return named("PgDn");
    case 11: return named("F1");
    case 12: return named("F2");
    case 13: return named("F3");
    case 14: return named("F4");
    case 15: return named("F5");
    case 17: return named("F6");
    case 18: return named("F7");
    case 19: return named("F8");
    case 20: return named("F9");
    case 21: return named("F10");
    case 23: return named("F11");
    case 24: return named("F12");
    default: known = false; return Key{};
  }
}

// Final letters of "ESC [ ..." and "ESC O ..." forms.
bool letter_key(char final, bool ss3, Key& key) {
  switch (final) {
    case 'A': key = ss3 ? named("KPUp") : named("Up"); return true;
    case 'B': key = ss3 ? named("KPDown") : named("Down"); return true;
    case 'C': key = ss3 ? named("KPRight") : named("Right"); return true;
    case 'D': key = ss3 ? named("KPLeft") : named("Left"); return true;
    case 'H': key = named("Home"); return true;
    case 'F': key = named("End"); return true;
    case 'P': key = named("F1"); return true;
    case 'Q': key = named("F2"); return true;
    case 'R': key = named("F3"); return true;
    case 'S': key = named("F4"); return true;
    default: break;
  }
  // The letters below are keys only after ESC O; after ESC [ they are reported as unknown.
  if (!ss3) return false;
  // The keypad in application mode.
  switch (final) {
    case 'k': key = named("KP+"); return true;
    case 'm': key = named("KP-"); return true;
    case 'M': key = named("Enter"); return true;
    case 'j': key = Key{0x37, '*'}; return true;
    case 'o': key = Key{0x35, '/'}; return true;
    case 'n': key = Key{0x53, '.'}; return true;
    default: break;
  }
  if (final >= 'p' && final <= 'y') {  // keypad digits 0-9
    // Indexed by digit, in the keypad's layout: 's' is digit 3 and gives scan code 0x51 with the
    // character '3'.
    static const uint8_t scans[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    key = Key{scans[final - 'p'], uint8_t('0' + (final - 'p'))};
    return true;
  }
  return false;
}

}  // namespace

// Returns 1 with key set for a known sequence. On 0, length tells the caller what to do: above
// zero it is an unknown sequence to skip, zero means this is no sequence at all, perhaps Alt with
// a character. The ESC itself is not counted in length.
int match_escape_sequence(const std::string& s, Key& key, size_t& length) {
  if (s.empty()) return -1;
  if (s[0] == 'O') {  // SS3: ESC O x
    if (s.size() < 2) return -1;
    length = 2;
    return letter_key(s[1], true, key) ? 1 : 0;
  }
  length = 0;
  if (s[0] != '[') return 0;
  // Tested before the general form, which would take the second '[' as the final byte and leave
  // the letter behind as a typed character.
  if (s.size() >= 2 && s[1] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (s.size() < 3) return -1;
    length = 3;
    if (s[2] >= 'A' && s[2] <= 'E') {
      static const char* const f[5] = {"F1", "F2", "F3", "F4", "F5"};
      key = named(f[s[2] - 'A']);
      return 1;
    }
    return 0;
  }
  // CSI: parameters (digits and ';') then a final byte.
  size_t i = 1;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
  if (i >= s.size()) return -1;
  // For "[15~" i is 3 and length 4, so decode() erases 5 bytes with the ESC; the 15 gives F5.
  length = i + 1;
  const std::string params = s.substr(1, i - 1);
  const char final = s[i];
  const int first = params.empty() ? 0 : std::atoi(params.c_str());  // modifiers after ';' are dropped
  if (final == '~') {
    bool known = false;
    key = tilde_key(first, known);
    return known ? 1 : 0;
  }
  return letter_key(final, false, key) ? 1 : 0;
}

std::vector<Key> TerminalKeyDecoder::feed(const std::string& bytes, int64_t now_ms) {
  if (buffer_.empty() && !bytes.empty() && bytes[0] == 0x1B) esc_since_ms_ = now_ms;
  buffer_ += bytes;
  std::vector<Key> keys = decode(false);
  // The wait starts again whenever a feed leaves an ESC in front, so a sequence arriving in pieces
  // is timed from its latest piece.
  if (!buffer_.empty() && buffer_[0] == 0x1B) esc_since_ms_ = now_ms;
  return keys;
}

std::vector<Key> TerminalKeyDecoder::idle(int64_t now_ms) {
  if (buffer_.empty() || now_ms - esc_since_ms_ < ESC_TIMEOUT_MS) return {};
  return decode(true);
}

// With flush set nothing is waited for: a pending ESC [ gives Escape and then '[' as an ordinary
// character.
std::vector<Key> TerminalKeyDecoder::decode(bool flush) {
  std::vector<Key> keys;
  while (!buffer_.empty()) {
    const auto c = static_cast<unsigned char>(buffer_[0]);
    if (c == 0x1B) {
      Key k;
      size_t length = 0;
      const int m = buffer_.size() > 1 ? match_escape_sequence(buffer_.substr(1), k, length) : -1;
      if (m == 1) {
        keys.push_back(k);
        buffer_.erase(0, length + 1);
      } else if (m == -1) {
        if (!flush) break;  // wait for the rest of the sequence, or the timeout
        keys.push_back(named("Esc"));  // a lone ESC is the Escape key
        buffer_.erase(0, 1);
      } else if (length > 0) {
        buffer_.erase(0, length + 1);  // a sequence of a key the PC has not got: dropped
      } else if (static_cast<unsigned char>(buffer_[1]) == 0x1B) {
        // Only the first ESC is taken; the second may begin a sequence of its own and is looked at
        // in the next round.
        keys.push_back(named("Esc"));
        buffer_.erase(0, 1);
      } else {
        // ESC before a character is Alt with that key: its scan code, no character.
        Key alt;
        // A character without a scan code gives no key, but both bytes are still removed.
        if (key_for_character(uint8_t(buffer_[1]), alt) && alt.scan) keys.push_back(Key{alt.scan, 0});
        buffer_.erase(0, 2);
      }
      continue;
    }
    Key k;
    // Backspace, Enter and Tab must be tested before the Ctrl range, since 8, 9, 10 and 13 lie
    // within 1-26 and would come out as Ctrl with H, I, J and M.
    if (c == 0x7F || c == 0x08) {
      keys.push_back(named("Backspace"));
      buffer_.erase(0, 1);
    } else if (c == '\r' || c == '\n') {
      keys.push_back(named("Enter"));
      buffer_.erase(0, 1);
    } else if (c == '\t') {
      keys.push_back(named("Tab"));
      buffer_.erase(0, 1);
    } else if (c >= 1 && c <= 26) {  // Ctrl with a letter
      Key letter;
      key_for_character(uint8_t('a' + c - 1), letter);
      // The letter's scan code goes with the control character: byte 3 gives the scan code of 'c'
      // and character 3.
      keys.push_back(Key{letter.scan, c});
      buffer_.erase(0, 1);
    } else if (c < 0x80) {
      if (key_for_character(c, k)) keys.push_back(k);
      buffer_.erase(0, 1);
    } else {
      // UTF-8: complete sequences only.
      const size_t need = utf8_length(c);
      // A character split between two reads waits here for its remaining bytes, unless flushing.
      if (buffer_.size() < need && !flush) break;
      size_t i = 0;
      const char32_t u = utf8_next(buffer_.data(), buffer_.size(), i);
      const int code = cp437_from_unicode(u);
      if (code >= 0 && key_for_character(uint8_t(code), k)) keys.push_back(k);
      // Removes what utf8_next consumed, whether or not it gave a key; the loop relies on i having
      // moved forward.
      buffer_.erase(0, i);
    }
  }
  return keys;
}
