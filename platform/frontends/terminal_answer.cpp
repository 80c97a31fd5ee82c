/*
 * Holds the graphics query and the parser that picks the terminal's answers out of the bytes read
 * back, which may have typed keys among them. The parser keeps no state between calls, so after a
 * cut-off answer the caller must pass all the bytes again with the new ones appended. The device
 * attributes end the search.
 */
#include "platform/frontends/terminal_answer.h"

#include <cstring>

// Image 31 of one black pixel, queried (a=q: nothing is shown), then the attributes.
const char TERMINAL_GRAPHICS_QUERY[] = "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[c";

TerminalGraphicsAnswer parse_terminal_graphics_answer(std::string_view bytes) {
  TerminalGraphicsAnswer a;
  size_t i = 0;
  while (i < bytes.size()) {
    // Once the attributes are in, the rest is copied to other unparsed, escape sequences included.
    if (a.complete || bytes[i] != '\033' || i + 1 >= bytes.size()) {
      if (!a.complete && bytes[i] == '\033' && i + 1 >= bytes.size()) return a;  // may start an answer
      a.other += bytes[i++];
      continue;
    }
    if (bytes.substr(i, 3) == "\033[?") {
      // ESC [ ? Ps ; Ps ... c
      size_t end = i + 3;
      while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
      if (end >= bytes.size()) return a;  // cut off
      if (bytes[end] == 'c') {
        std::string_view params = bytes.substr(i + 3, end - i - 3);
        size_t start = 0;
        // The <= gives the last parameter its turn: 62;4;6 is read as 62, 4 and 6, and the 4 sets
        // sixel. Whole parameters are compared, so 14 does not count.
        while (start <= params.size()) {
          size_t semicolon = params.find(';', start);
          if (semicolon == std::string_view::npos) semicolon = params.size();
          if (params.substr(start, semicolon - start) == "4") a.sixel = true;
          start = semicolon + 1;
        }
        a.complete = true;
        i = end + 1;
        continue;
      }
    } else if (bytes.substr(i, 3) == "\033_G" || (bytes.size() - i < 3 && std::string_view("\033_G").starts_with(bytes.substr(i)))) {
      // ESC _ G key=value,... ; message ESC \  (or BEL)
      const size_t st = bytes.find("\033\\", i + 2), bel = bytes.find('\a', i + 2);
      // npos is the largest size_t, so end is npos only when neither terminator was found.
      const size_t end = st < bel ? st : bel;
      if (end == std::string_view::npos) return a;  // cut off
      const std::string_view body = bytes.substr(i + 3, end - i - 3);
      const size_t semicolon = body.find(';');
      if (semicolon != std::string_view::npos && body.substr(0, semicolon).find("i=31") != std::string_view::npos &&
          body.substr(semicolon + 1).starts_with("OK"))
        a.kitty = true;
      i = end + (end == st ? 2 : 1);
      continue;
    } else if (bytes.size() - i < 3 && std::string_view("\033[?").starts_with(bytes.substr(i))) {
      return a;  // cut off
    }
    a.other += bytes[i++];
  }
  return a;
}
