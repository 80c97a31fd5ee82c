// Screen dumps: text mode as BASE.txt (25 lines of the 80 characters, UTF-8) and
// BASE.attr (25 lines of 80 two-digit hex attributes); mode 13h as BASE.png, the
// 320x200 frame through the DAC.
#pragma once

#include <string>

class Machine;

std::string text_screen_utf8(Machine& machine);
std::string text_screen_attributes(Machine& machine);
bool dump_screen(Machine& machine, const std::string& base_path);
