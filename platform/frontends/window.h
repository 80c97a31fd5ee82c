// The window front end (SDL2): the PC's screen in a window (text mode at the VGA's
// 720x400 with the loaded font, mode 13h stretched to 4:3), its keyboard from host
// key events (its sound goes through the SDL audio sink, as the terminal's does).
// Presents only what changed, once a frame of the machine (or 1/70 s) at most.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/frontends/held_keys.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// Where a picture of `src_w` x `src_h` goes in an output of `out_w` x `out_h`: the
// largest 4:3 rectangle in the middle, and the size of the whole-multiple enlargement
// (the largest that fits it) from which one smooth step reaches the rectangle.
struct PictureGeometry {
  int x = 0, y = 0, w = 0, h = 0;
  int scale_w = 0, scale_h = 0;
};
PictureGeometry picture_geometry(int out_w, int out_h, int src_w, int src_h);
// The window's first size: the largest exact 4:3 within nine tenths of the desktop.
void initial_window_size(int desktop_w, int desktop_h, int& w, int& h);

class WindowFrontEnd : public FrontEnd {
 public:
  explicit WindowFrontEnd(std::string title);
  ~WindowFrontEnd() override;
  // Opens the window (it needs no machine; the second form is for callers that have one).
  bool start();
  bool start(Machine&) { return start(); }

  void input_wanted(Machine& machine) override { pump(machine); }
  void pump(Machine& machine) override;
  void frame(Machine& machine) override;
  // Waits for a host event rather than polling for one, to the nanosecond.
  void sleep(long long ns) override;
  void finish(Machine& machine, int status, const std::string& reason) override;
  bool real_time() const override { return true; }
  // Its user sees the window alone: the program's lines go onto the machine's screen.
  bool host_output_seen() const override { return false; }
  // Closing the window types Escape, which ends the browser as usual; a program that
  // wants another key after that is ended there.
  bool input_exhausted() const override { return closing_ && held_.size() == 0; }
  int exhausted_status() const override { return 130; }
  std::string exhausted_reason() const override { return "the window was closed"; }
  long long exhausted_grace_ms() const override { return 200; }

  uint64_t presents() const { return presents_; }

 private:
  void present(Machine& machine, bool force);
  void handle_events(Machine& machine);
  SDL_Texture* scaled_texture(int w, int h);  // the whole-multiple enlargement
  void toggle_fullscreen();

  std::string title_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* text_texture_ = nullptr;
  SDL_Texture* graphics_texture_ = nullptr;
  SDL_Texture* scaled_texture_ = nullptr;
  int scaled_w_ = 0, scaled_h_ = 0;
  int output_w_ = 0, output_h_ = 0;
  bool fullscreen_ = false;
  bool own_fullscreen_ = false;  // fullscreen made by hand: no window manager does it
  int windowed_x_ = 0, windowed_y_ = 0, windowed_w_ = 0, windowed_h_ = 0;
  bool closing_ = false;
  HeldKeys held_;  // host key events the BIOS buffer has no room for yet

  std::vector<uint32_t> pixels_;  // 0x00RRGGBB, as the textures hold them
  std::vector<uint8_t> shown_text_;  // the cells and font behind the last text frame
  uint64_t shown_changes_ = ~uint64_t(0);
  uint8_t shown_mode_ = 0xFF;
  bool shown_cursor_ = false;
  std::vector<uint8_t> shown_frame_;
  uint64_t presents_ = 0;
  int64_t last_present_ns_ = 0;
  uint64_t presented_frame_ = ~uint64_t(0);  // the machine's frame of the last present
  int x_connection_ = -1;  // the X server's socket, where the window is on one
  bool dirty_window_ = true;
};
