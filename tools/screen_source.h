// The text drawing of an 80x25 text screen, as kept in needed/ and tools/demo_pack/,
// and its conversion into the 4,000 bytes of a TextScreen (character, attribute pairs).
//
// Source format (UTF-8):
//   # a comment                   anywhere outside the two layers
//   colour W = 1F                 legend: key W stands for attribute 1Fh (hex)
//   text                          then exactly 25 lines of exactly 80 characters,
//                                 each mapped to its code page 437 code (☺☻♥♦♣♠ give 01h-06h)
//   colours                       then exactly 25 lines of 80 legend keys, one per cell
// Trailing blanks in the text layer are part of the picture and must be kept.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace screen_source {

constexpr int COLUMNS = 80;
constexpr int ROWS = 25;
constexpr int SCREEN_BYTES = COLUMNS * ROWS * 2;

using Screen = std::array<uint8_t, SCREEN_BYTES>;

// Parses `text` (the contents of the source file called `file_name`, used in messages).
// On failure returns false and sets `error` to a message naming line and column.
bool parse(const std::string& text, const std::string& file_name, Screen& screen, std::string& error);

// Reads and parses a source file.
bool parse_file(const std::string& path, Screen& screen, std::string& error);

}  // namespace screen_source
