// Viewing an entry in place: the viewer its type calls for, until a key is pressed.
#pragma once

#include <cstdint>

void view_entry(uint16_t index);
// An LMP graphic in mode 13h at the top-left corner, in the game palette.
void view_lmp(uint16_t index);
// An 80x25 text image straight into text video memory.
void view_text_image(uint16_t index);
// Reads and drops every keystroke already waiting, both bytes of an extended key.
void drain_keyboard();
