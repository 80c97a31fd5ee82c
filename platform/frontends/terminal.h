// The terminal front end: the 80x25 text screen drawn in the host terminal with the
// VGA's colours and CP437 shown as Unicode, keys decoded from the terminal's escape
// sequences. Only changed cells are written, once a frame of the machine (or 1/70 s)
// at most. It sleeps on the terminal's input and the machine's next event. Mode 13h is
// drawn as a picture (sixel or kitty graphics where the terminal has them, Unicode
// character art otherwise) at 4:3. The terminal is restored on every way out, and the
// last screen stays on it when the program ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/frontends/held_keys.h"
#include "platform/frontends/terminal_keys.h"

enum class TerminalColours { TRUE_COLOUR, PALETTE_256, BASIC_16 };

class TerminalFrontEnd : public FrontEnd {
 public:
  TerminalFrontEnd(int in_fd, int out_fd);
  ~TerminalFrontEnd() override;
  bool start();  // false when the descriptors are no terminal
  // Whether this build draws mode 13h as a picture (with libchafa) or says it cannot.
  static bool draws_pictures();

  void input_wanted(Machine& machine) override { pump(machine); }
  void pump(Machine& machine) override;
  void frame(Machine& machine) override { present(machine); }
  // Until a byte from the terminal, or `ns` have passed.
  void sleep(long long ns) override;
  void finish(Machine& machine, int status, const std::string& reason) override;
  bool real_time() const override { return true; }

  void present(Machine& machine);
  uint64_t bytes_written() const { return bytes_written_; }

  // What a cell looks like in the terminal (exposed for tests).
  static std::string cell_glyph(uint8_t character, bool program_font);
  static std::string sgr(uint8_t attribute, TerminalColours colours);

 private:
  void show(Machine& machine);  // writes what changed since the last present
  void write_out(const std::string& s);
  void enter_screen(Machine& machine);
  void leave_screen(Machine* machine);
  void draw_text(Machine& machine, bool full);
  void draw_notice(const std::string& text);
  void clear_terminal();
  void draw_graphics(Machine& machine);
  void draw_no_pictures_notice();  // graphics mode where no picture can be drawn
  bool kitty_pictures() const;     // kitty graphics stay on the terminal until deleted
  void delete_picture();
  void query_size();

  int in_fd_, out_fd_;
  bool started_ = false, on_screen_ = false;
  TerminalColours colours_ = TerminalColours::BASIC_16;
  TerminalKeyDecoder decoder_;
  HeldKeys held_;  // read from the terminal, not yet in the BIOS buffer
  std::array<uint16_t, 80 * 25> shown_{};  // character | attribute << 8 as on screen
  bool shown_valid_ = false;
  uint8_t shown_mode_ = 0xFF;
  uint64_t shown_mode_sets_ = 0;
  bool shown_font_ = false;
  int shown_cursor_ = -2;
  int rows_ = 25, cols_ = 80, top_ = 0, left_ = 0;
  bool too_small_ = false;
  uint64_t bytes_written_ = 0;
  int64_t last_present_ns_ = 0;  // of the last present that wrote something
  uint64_t presented_frame_ = ~uint64_t(0);  // the machine's frame of that present
  // What the last look at a text screen saw, to find at once that nothing changed.
  struct Look {
    uint64_t changes = ~uint64_t(0), mode_sets = 0;
    uint8_t cursor_row = 0, cursor_col = 0, mode = 0xFF;
    bool operator==(const Look&) const = default;
  } looked_;
  std::array<uint8_t, 80 * 25 * 2> looked_text_{};
  bool input_closed_ = false;  // the terminal hung up: its input is no longer waited on
  int64_t pending_since_ns_ = 0;  // when the decoder last took bytes it still holds
  std::vector<uint8_t> shown_frame_;  // the frame and DAC behind the last picture
  uint64_t shown_dac_changes_ = ~uint64_t(0);
  bool picture_due_ = false;  // a changed frame waits for the pictures' interval
  struct Picture;  // the character-art canvas, where the build has libchafa
  Picture* picture_ = nullptr;
};
