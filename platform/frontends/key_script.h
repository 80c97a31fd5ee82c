// Key scripts: what a headless run types. Tokens separated by white space; "#" starts
// a comment to the end of the line.
//   Esc Enter Tab Space Backspace F1..F12 Up Down Left Right Home End PgUp PgDn Ins Del
//   KPUp.. KPDel (keypad keys) KP+ KP-   a named key
//   "maps/e1m1.bsp"                      a string typed character by character
//   y                                    a single character
//   wait=MS                              the next key arrives MS ms of machine time
//                                        after the previous one (typed ahead)
//   dump=NAME                            write the screen when the program next waits
#pragma once

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/scheduler.h"

struct ScriptItem {
  enum Kind { KEY, DUMP } kind = KEY;
  Key key;
  bool timed = false;
  Ticks wait = 0;
  std::string name;  // DUMP
};

// Parses a script; on an error gives false and a message naming the token.
bool parse_key_script(const std::string& text, std::vector<ScriptItem>& items, std::string& error);
