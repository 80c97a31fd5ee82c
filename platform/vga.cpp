/*
 * Models the VGA's registers and the BIOS state around them. Port writes fill the DAC one colour
 * component at a time, while the retrace status is worked out from the clock on each read, with no
 * state of its own. A mode set puts back the default palette, the ROM font and the cursor's home
 * position. Palette, font and mode updates bump a shared change counter.
 */
#include "platform/vga.h"

#include <cstring>

const uint8_t TEXT_PALETTE[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// Entries 0 to 15 are the text colours, 16 to 31 greys and 32 to 247 the hue rings; 248 to 255
// stay black from the zero initialisation.
std::array<uint8_t, 256 * 3> default_vga_palette() {
  std::array<uint8_t, 256 * 3> p{};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) p[i * 3 + c] = TEXT_PALETTE[i][c];
  static const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) p[(16 + i) * 3] = p[(16 + i) * 3 + 1] = p[(16 + i) * 3 + 2] = greys[i];
  // Nine rings of 24 hues: three intensities times three saturations.
  static const uint8_t levels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
  };
  static const uint8_t hues[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
  };
  // A hue holds an index into its ring's levels per component: ring 0, hue 0 is {0, 0, 4}, which
  // gives 0, 0, 63 at entry 32.
  for (int ring = 0; ring < 9; ++ring)
    for (int h = 0; h < 24; ++h)
      for (int c = 0; c < 3; ++c) p[(32 + ring * 24 + h) * 3 + c] = levels[ring][hues[h][c]];
  return p;
}

// Video memory is left as it is here; clearing it belongs to set_mode.
Vga::Vga(VideoMemory memory, Clock& clock) : memory_(memory), clock_(clock) {
  load_rom_font();
  dac = default_vga_palette();
}

uint8_t Vga::status_at(Ticks now) const {
  const bool retrace = now - frame_start(frame_at(now)) < RETRACE_TICKS;
  return retrace ? (RETRACE_BIT | 0x01) : 0x00;
}

Ticks Vga::stable_until(uint16_t port, Ticks now) const {
  if (port != INPUT_STATUS) return 0;
  const uint64_t k = frame_at(now);
  const Ticks retrace_end = frame_start(k) + RETRACE_TICKS;
  // 100 us into a frame the answer is the retrace's end at 400 us; 5 ms in, it is the next frame's
  // start.
  return now < retrace_end ? retrace_end : frame_start(k + 1);
}

uint8_t Vga::read_port(uint16_t port) {
  switch (port) {
    case INPUT_STATUS:
      return status_at(clock_.now());
    case DAC_DATA: {
      const uint8_t v = dac[read_index_ * 3 + read_component_];
      // Read and write keep separate positions, so reading entries back does not disturb a palette
      // load in progress.
      if (++read_component_ == 3) {
        read_component_ = 0;
        ++read_index_;
      }
      return v;
    }
    case DAC_WRITE_INDEX:
      return write_index_;
    default:
      return 0xFF;
  }
}

void Vga::write_port(uint16_t port, uint8_t value) {
  switch (port) {
    case DAC_WRITE_INDEX:
      write_index_ = value;
      write_component_ = 0;
      break;
    case DAC_READ_INDEX:
      read_index_ = value;
      read_component_ = 0;
      break;
    case DAC_DATA:
      // The DAC holds six bits per component: FFh is stored as 63.
      dac[write_index_ * 3 + write_component_] = value & 0x3F;
      if (++write_component_ == 3) {
        write_component_ = 0;
        ++write_index_;  // wraps from 255 to 0 like the hardware's 8-bit index
      }
      ++changes;
      break;
    default:
      break;
  }
}

void Vga::set_mode(uint8_t new_mode) {
  mode = new_mode;
  ++mode_sets;
  if (mode == 0x13) {
    std::memset(&memory_[GRAPHICS_START - MEMORY_START], 0, 0x10000);
  } else {
    // All 32 KB of text pages: blanks in light grey on black.
    static const auto blank_pages = [] {
      // Built once, on the first text mode set, then copied each time.
      std::array<uint8_t, 0x8000> cells{};
      for (size_t i = 0; i < cells.size(); i += 2) {
        cells[i] = ' ';
        cells[i + 1] = 0x07;
      }
      return cells;
    }();
    std::memcpy(&memory_[TEXT_START - MEMORY_START], blank_pages.data(), blank_pages.size());
    // Only a text mode set restores the cursor's shape; mode 13h leaves it alone.
    cursor_start = 0x06;
    cursor_end = 0x07;
  }
  cursor_row = cursor_col = 0;
  dac = default_vga_palette();
  load_rom_font();
  ++changes;
}

void Vga::load_rom_font() {
  std::memcpy(font.data(), ROM_FONT_8X16, font.size());
  user_font = false;
  ++changes;
}

void Vga::load_user_font(const uint8_t* table, int first, int count, int bytes_per_char) {
  // Characters past 255 are dropped, so a large count cannot run beyond the font.
  for (int i = 0; i < count && first + i < 256; ++i) {
    uint8_t* glyph = &font[(first + i) * 16];
    // Clearing first leaves rows 8 to 15 blank for an 8-byte glyph; taller glyphs are cut to 16
    // rows.
    std::memset(glyph, 0, 16);
    std::memcpy(glyph, table + i * bytes_per_char, bytes_per_char < 16 ? bytes_per_char : 16);
  }
  user_font = true;
  ++changes;
}
