// The text-mode screens (browser background, dialog box, help) and the two prompts
// with which every dialog asks its questions. Each screen is a 4,000-byte image of
// character and attribute pairs, read from needed\ straight into text video memory.
#pragma once

#include <cstdint>

constexpr uint16_t TEXT_SCREEN_BYTES = 4000;  // 80 x 25 cells, character then attribute
constexpr uint16_t FONT_BYTES = 4096;         // 256 characters of 16 pixel rows

// ZEB's font and the browser background; full-screen window, white on blue.
void show_background();
// The dialog screen; text output confined to columns 2-79, rows 17-24, white on blue.
void open_dialog();
// The help screen until a key is pressed; keys typed in its first 400 ms are dropped.
void show_help();
// Waits for y or n in either case and gives 'Y' or 'N'; every other key is dropped.
uint8_t wait_yes_no();
// One name or path typed with echo, to Enter: leading blanks skipped, blanks inside
// kept; at most 255 characters and the terminator; Backspace erases. 1 for a word, 0
// when Esc cancelled the prompt (the operation then changes nothing, as after its "no"
// answer).
uint16_t read_word(char (&destination)[256]);
// Waits for one keystroke and drops it, both bytes of an extended key.
void discard_key();
