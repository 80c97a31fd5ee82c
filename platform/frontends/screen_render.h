// The VGA's picture as pixels: text mode at 720x400 (9x16 cells from the loaded
// font; the ninth column repeats the eighth for C0h-DFh), mode 13h at 320x200
// through the DAC. As 32-bit 0x00RRGGBB words for the window (the texture format it
// uploads without conversion), and mode 13h as RGB bytes for dumps and the terminal.
#pragma once

#include <cstdint>
#include <vector>

class Machine;

constexpr int TEXT_PIXELS_WIDE = 720, TEXT_PIXELS_HIGH = 400;

// `cursor_on`: the blink phase of the cursor (it shows only when the cursor is visible).
void render_text_xrgb(Machine& machine, bool cursor_on, std::vector<uint32_t>& pixels);
void render_graphics_xrgb(Machine& machine, std::vector<uint32_t>& pixels);
void render_graphics_rgb(Machine& machine, std::vector<uint8_t>& rgb);
// The cursor blinks with the frame counter: 16 frames on, 16 off.
inline bool cursor_phase(uint64_t frames) { return (frames / 16) % 2 == 0; }
