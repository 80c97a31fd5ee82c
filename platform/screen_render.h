// The VGA's picture as pixels: text mode at 720x400 (9x16 cells from the loaded
// font; the ninth column repeats the eighth for C0h-DFh), mode 13h at 320x200
// through the DAC. Both as RGB bytes; the window front end and its tests share them.
#pragma once

#include <cstdint>
#include <vector>

class Machine;

constexpr int TEXT_PIXELS_WIDE = 720, TEXT_PIXELS_HIGH = 400;

// `cursor_on`: the blink phase of the cursor (it shows only when the cursor is visible).
void render_text_rgb(Machine& machine, bool cursor_on, std::vector<uint8_t>& rgb);
void render_graphics_rgb(Machine& machine, std::vector<uint8_t>& rgb);
// The cursor blinks with the frame counter: 16 frames on, 16 off.
inline bool cursor_phase(uint64_t frames) { return (frames / 16) % 2 == 0; }
