// The simple viewers: an entry shown in place until a key is pressed.
#pragma once

#include <cstdint>

// An LMP graphic in mode 13h at the top-left corner, in the game palette.
void view_lmp(uint16_t index);
// An 80x25 text image straight into text video memory.
void view_text_image(uint16_t index);
// A sprite's frames one at a time at the top-left; + and - step, a group's pictures
// counted as frames.
void view_spr(uint16_t index);
// gfx/palette.lmp: its 256 colours as a 16 x 16 grid, in themselves.
void view_palette_table(uint16_t index);
// gfx/colormap.lmp: the 256 x 64 picture it is, in the game palette.
void view_colour_map(uint16_t index);
// A WAD2 file's pictures (status-bar pictures, textures) one at a time, each named
// below; + and - step.
void view_wad(uint16_t index);
// A map's textures one at a time, each named below; + and - step.
void view_bsp(uint16_t index);
