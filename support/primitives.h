// VGA, keyboard and speaker primitives: short routines over the BIOS and the VGA's
// ports on which the screens, viewers and the logo stand.
#pragma once

#include <cstdint>

#include "platform/pc.h"

constexpr uint16_t FRAME_WIDTH = 320, FRAME_HEIGHT = 200;
constexpr uint16_t FRAME_BYTES = 64000;
constexpr uint16_t PALETTE_BYTES = 768;

uint16_t read_scan_code();  // waits for a key; its scan code in both bytes
// Waits for a key: its scan code in the high byte, its character in the low byte (0 or
// E0h for a key without one).
uint16_t read_key();
void beep(uint16_t frequency_hz, uint16_t duration_ms);
void set_mode_13h();
void set_text_mode();
void copy_frame(FarPtr source, FarPtr destination);  // 64,000 bytes, interrupts held back
void put_pixel(uint16_t x, uint16_t y, uint8_t colour, FarPtr frame);
void black_palette();
void wait_retrace();
void fill_bytes(FarPtr destination, uint8_t value, uint16_t count);
void hide_cursor();
void show_cursor();
void set_palette(const uint8_t* palette);  // 768 bytes of 6-bit red, green, blue
// Reads and drops every keystroke already waiting, both bytes of an extended key.
void drain_keyboard();
// 'a'-'z' as 'A'-'Z'; every other byte as it is.
uint8_t upcase_letter(uint8_t c);
