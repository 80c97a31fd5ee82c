// The browser: a ten-row window onto the pack's directory with a selection bar, and the
// key loop that runs the operations of the function keys on the selected entry.
#pragma once

#include <cstdint>

#include "pack/pack_state.h"

constexpr uint16_t LIST_ROWS = 10;
constexpr uint16_t LIST_FIRST_ROW = 6;       // screen row of list row 0, 1-based
constexpr uint8_t SELECTED_ATTRIBUTE = 0x4E;  // yellow on red

void browse();  // the browser screen and its key loop, until Escape
// The list rows from entry `top`, the marker and the highlight on list row `cursor_row`.
void draw_list(uint16_t top, uint16_t cursor_row);
// Font, background and list: the whole browser screen.
void redraw_screen(uint16_t top, uint16_t cursor_row);
// Every attribute of a 0-based screen row becomes yellow on red.
void highlight_row(uint16_t row);
// The type label of the list, with its icon characters where it has them.
void print_type_label(EntryType type);

// Finding an entry by typing part of its name.
constexpr uint16_t SEARCH_TEXT_BYTES = 56;  // an entry's name is no longer
// The first entry from `from` on, round to the first after the last, whose name holds
// `text` but for case; -1 when none does.
int16_t find_entry_containing(const char* text, uint16_t from);
// The list's first entry and the bar's row that put the bar on entry `index`.
void select_entry(uint16_t index, uint16_t& top, uint16_t& cursor_row);
// The search text in the header line in place of the title; an empty text puts the
// title back.
void show_search_text(const char* text);
