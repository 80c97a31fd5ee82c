// The pictures of the views in mode 13h: stored row by row in a pack entry, drawn at the
// top-left, reduced by a whole factor when larger than the room they are given, and a
// name drawn below them in ZEB's font.
#pragma once

#include <cstdint>

// A picture's room on the screen: the whole screen, or the rows above a name line.
constexpr int32_t SCREEN_ROOM_WIDTH = 320, SCREEN_ROOM_HEIGHT = 200;
constexpr int32_t NAME_ROWS = 16;  // one line of the 8 x 16 font
constexpr int32_t NAMED_ROOM_HEIGHT = SCREEN_ROOM_HEIGHT - NAME_ROWS;

// The smallest whole n (1 or more) for which every n-th pixel of every n-th row of a
// width x height picture fits the room. A side of 0 or less fits as it is.
int32_t reduction_factor(int32_t width, int32_t height, int32_t room_width, int32_t room_height);
// A side of `length` pixels after the reduction: pixels 0, n, 2n, ... below it.
int32_t reduced_length(int32_t length, int32_t n);

// Where pictures are read: the entry at `file_pos` in the file open on `handle`, of
// which the first `available` bytes lie in the file (entry_bytes_in_file).
struct PictureSource {
  int16_t handle;
  int32_t file_pos;
  int64_t available;
};
// The source of pack entry `index`.
PictureSource entry_source(uint16_t index);

// The width x height picture at entry offset `at`, every n-th pixel of every n-th row,
// into `target` (320 bytes a row) from its top-left corner. Pixels past the entry's
// available bytes, and those of colour `transparent` (-1: none), are not drawn.
void draw_reduced_picture(const PictureSource& source, int64_t at, int32_t width, int32_t height, int32_t n,
                          uint8_t* target, int16_t transparent = -1);

// `length` characters of `text` (every byte a glyph) in colour `colour` from (x, y), one
// 8 x 16 cell each, cut at the screen's right edge and bottom; nothing when ZEB's font
// (needed\zeb.fnt) is not found.
void draw_name(const char* text, uint16_t length, int32_t x, int32_t y, uint8_t colour, uint8_t* target);
