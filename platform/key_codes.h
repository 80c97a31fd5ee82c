// The PC keyboard's (scan code, character) pairs as the BIOS reports them, for the
// front ends and key scripts. Grey cursor keys carry character E0h, keypad ones 00h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keyboard.h"

// A named key ("Esc", "F1", "Up", "KP+" ...); false for an unknown name.
bool key_for_name(const std::string& name, Key& key);
// A character typed on a US keyboard; false when no key gives it.
bool key_for_character(uint8_t character, Key& key);

namespace scan {
constexpr uint8_t ESC = 0x01, BACKSPACE = 0x0E, TAB = 0x0F, ENTER = 0x1C, SPACE = 0x39;
constexpr uint8_t F1 = 0x3B, F10 = 0x44, F11 = 0x85, F12 = 0x86;
constexpr uint8_t HOME = 0x47, UP = 0x48, PGUP = 0x49, KP_MINUS = 0x4A, LEFT = 0x4B, RIGHT = 0x4D;
constexpr uint8_t KP_PLUS = 0x4E, END = 0x4F, DOWN = 0x50, PGDN = 0x51, INS = 0x52, DEL = 0x53;
}  // namespace scan
