// The terminal's answer to the questions about its graphics: a kitty graphics query
// (a=q, which only a terminal with kitty's graphics answers) followed by primary device
// attributes (ESC [ c, which every VT100-like terminal answers; a 4 among them means
// sixel). The attributes come last, so once they are in, the kitty answer has come or
// never will.
#pragma once

#include <string>
#include <string_view>

extern const char TERMINAL_GRAPHICS_QUERY[];

struct TerminalGraphicsAnswer {
  bool complete = false;  // the device attributes are in
  bool sixel = false, kitty = false;
  std::string other;  // the bytes that belong to no answer (keys typed meanwhile), in order
};

// Reads what the terminal sent after the query; an answer cut off at the end is not
// complete, and its bytes are in no part of the result.
TerminalGraphicsAnswer parse_terminal_graphics_answer(std::string_view bytes);
