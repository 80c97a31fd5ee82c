/*
 * Turns the text of a key script into key and dump items in one pass from left to right. A wait=
 * token makes no item: it sets timed and wait, which add_key moves into the next key and then
 * clears. On an error, the items parsed so far stay in the caller's list.
 */
#include "platform/frontends/key_script.h"

#include <cctype>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/key_codes.h"

bool parse_key_script(const std::string& text, std::vector<ScriptItem>& items, std::string& error) {
  bool timed = false;
  Ticks wait = 0;
  auto add_key = [&](Key k) {
    ScriptItem item;
    item.key = k;
    item.timed = timed;
    item.wait = wait;
    items.push_back(item);
    timed = false;
    wait = 0;
  };
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    if (c == '#') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    if (c == '"') {
      ++i;
      std::string s;
      while (i < n && text[i] != '"') {
        // A backslash takes the next character as it is, so \" puts a quote into the string and \n
        // gives the letter n.
        if (text[i] == '\\' && i + 1 < n) ++i;
        s += text[i++];
      }
      if (i >= n) {
        error = "unterminated string in key script";
        return false;
      }
      ++i;
      for (size_t k = 0; k < s.size();) {
        const int code = cp437_from_unicode(utf8_next(s.data(), s.size(), k));
        Key key;
        if (code < 0 || !key_for_character(uint8_t(code), key)) {
          error = "no key types a character of \"" + s + "\"";
          return false;
        }
        // After wait=500, the string "ab" gives a timed "a" and a plain "b", since add_key clears
        // the wait.
        add_key(key);
      }
      continue;
    }
    size_t j = i;
    while (j < n && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    const std::string token = text.substr(i, j - i);
    i = j;
    Key key;
    if (token.rfind("wait=", 0) == 0) {
      char* end = nullptr;
      const long ms = std::strtol(token.c_str() + 5, &end, 10);
      // Refuses wait=5x, where strtol stops at the x, and a bare wait=, which is just the
      // five-character prefix.
      if (*end || ms < 0 || token.size() == 5) {
        error = "bad wait in key script: " + token;
        return false;
      }
      // A second wait= before a key replaces the first; a dump= in between leaves the wait for the
      // next key.
      timed = true;
      wait = Ticks(ms) * TICKS_PER_MS;
    } else if (token.rfind("dump=", 0) == 0 && token.size() > 5) {
      const std::string name = token.substr(5);
      if (name.find('/') != std::string::npos || name == "." || name == "..") {
        error = "a dump name is a plain file name: " + token;
        return false;
      }
      ScriptItem item;
      item.kind = ScriptItem::DUMP;
      item.name = name;
      items.push_back(item);
    } else if (key_for_name(token, key)) {
      add_key(key);
    } else if (token.size() == 1 && key_for_character(uint8_t(token[0]), key)) {
      add_key(key);
    } else {
      error = "unknown key in key script: " + token;
      return false;
    }
  }
  if (timed) {
    error = "wait= without a key after it at the end of the key script";
    return false;
  }
  return true;
}
