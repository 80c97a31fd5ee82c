// The VGA: DAC (3C7h read index, 3C8h write index, 3C9h data with auto-increment,
// 6-bit values), input status 1 (3DAh: bit 3 during vertical retrace, 70 frames a
// second, computed from the clock), and the state the BIOS keeps for it: video mode,
// character generator, cursor shape and position. It reads the time from the clock it
// is given, and a mode set clears the video memory it is given.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/clock.h"
#include "platform/port_bus.h"
#include "platform/scheduler.h"

constexpr Ticks frame_start(uint64_t frame) { return frame * TICKS_PER_SECOND / 70; }
// The frame whose period holds `t`.
constexpr uint64_t frame_at(Ticks t) {
  uint64_t k = t / TICKS_PER_SECOND * 70 + (t % TICKS_PER_SECOND) * 70 / TICKS_PER_SECOND;
  while (frame_start(k + 1) <= t) ++k;
  while (k > 0 && frame_start(k) > t) --k;
  return k;
}

class Vga : public PortDevice {
 public:
  static constexpr uint16_t DAC_READ_INDEX = 0x3C7, DAC_WRITE_INDEX = 0x3C8, DAC_DATA = 0x3C9;
  static constexpr uint16_t INPUT_STATUS = 0x3DA;
  static constexpr uint8_t RETRACE_BIT = 0x08;
  // Vertical retrace at the start of each frame, long enough that a host-timed
  // poll does not miss it.
  static constexpr Ticks RETRACE_TICKS = 400 * TICKS_PER_US;
  // Video memory: the 128 KB window from A000h:0000, mode 13h's frame at its start and
  // the text pages at B800h:0000.
  static constexpr uint32_t MEMORY_START = 0xA0000, MEMORY_SIZE = 0x20000;
  static constexpr uint32_t GRAPHICS_START = 0xA0000, TEXT_START = 0xB8000;
  using VideoMemory = std::span<uint8_t, MEMORY_SIZE>;

  Vga(VideoMemory memory, Clock& clock);

  uint8_t read_port(uint16_t port) override;
  void write_port(uint16_t port, uint8_t value) override;
  Ticks stable_until(uint16_t port, Ticks now) const override;
  uint8_t status_at(Ticks now) const;

  // BIOS-level operations
  void set_mode(uint8_t mode);  // 03h or 13h; clears video memory
  void load_user_font(const uint8_t* table, int first, int count, int bytes_per_char);
  void load_rom_font();

  uint8_t mode = 0x03;
  std::array<uint8_t, 256 * 3> dac{};        // 6-bit red, green, blue per entry
  std::array<uint8_t, 256 * 16> font{};      // 16 rows per character, bit 7 leftmost
  bool user_font = false;
  uint8_t cursor_start = 0x06, cursor_end = 0x07;  // CH, CL of INT 10h function 01h
  uint8_t cursor_row = 0, cursor_col = 0;
  uint64_t changes = 0;  // counts changes a front end should show (DAC, font, mode, cursor)
  uint64_t mode_sets = 0;  // every mode set, also of the mode in force: the screen starts anew

  bool cursor_visible() const { return (cursor_start & 0x20) == 0 && (cursor_start & 0x1F) <= (cursor_end & 0x1F); }

 private:
  VideoMemory memory_;
  Clock& clock_;
  uint8_t write_index_ = 0, write_component_ = 0;
  uint8_t read_index_ = 0, read_component_ = 0;
};

// The sixteen colours of the text attributes, as 6-bit DAC values.
extern const uint8_t TEXT_PALETTE[16][3];
// What the BIOS loads into the DAC at a mode set.
std::array<uint8_t, 256 * 3> default_vga_palette();
// The CP437 8x16 ROM font (built from a free console font).
extern const uint8_t ROM_FONT_8X16[256 * 16];
