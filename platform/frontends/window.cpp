#include "platform/frontends/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <poll.h>
#include <time.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/frontends/sdl_calls.h"
#include "platform/frontends/window_keys.h"
#include "platform/machine.h"
#include "platform/frontends/screen_dump.h"
#include "platform/frontends/screen_render.h"

namespace {

int64_t mono_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

bool keypad(SDL_Scancode s) { return s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_PERIOD; }

// Whether something makes the window fullscreen when SDL asks for it. On X that is the
// window manager (one that names itself on the root window, as EWMH managers do);
// without one, SDL takes the window for fullscreen while the X server keeps its old
// size, and every picture would be drawn for a size the window does not have. Xlib is
// SDL's own, already loaded.
bool fullscreen_by_window_system(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl.GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  void* x11 = sdl.LoadObject("libX11.so.6");
  if (!x11) return true;
  auto intern = reinterpret_cast<decltype(&XInternAtom)>(sdl.LoadFunction(x11, "XInternAtom"));
  auto get_property = reinterpret_cast<decltype(&XGetWindowProperty)>(sdl.LoadFunction(x11, "XGetWindowProperty"));
  auto x_free = reinterpret_cast<decltype(&XFree)>(sdl.LoadFunction(x11, "XFree"));
  bool managed = true;
  if (intern && get_property && x_free) {
    Display* d = info.info.x11.display;
    const Atom check = intern(d, "_NET_SUPPORTING_WM_CHECK", True);
    managed = false;
    if (check != None) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (get_property(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
              Success &&
          data) {
        managed = count == 1;
        x_free(data);
      }
    }
  }
  sdl.UnloadObject(x11);
  return managed;
#else
  (void)window;
  return true;
#endif
}

}  // namespace

PictureGeometry picture_geometry(int out_w, int out_h, int src_w, int src_h) {
  PictureGeometry g;
  // The largest 4:3 rectangle, in the middle.
  if (int64_t(out_w) * 3 >= int64_t(out_h) * 4) {
    g.h = out_h;
    g.w = out_h * 4 / 3;
  } else {
    g.w = out_w;
    g.h = out_w * 3 / 4;
  }
  g.w = std::max(g.w, 1);
  g.h = std::max(g.h, 1);
  g.x = (out_w - g.w) / 2;
  g.y = (out_h - g.h) / 2;
  const int scale = std::max(1, std::min(g.w / src_w, g.h / src_h));
  g.scale_w = src_w * scale;
  g.scale_h = src_h * scale;
  return g;
}

void initial_window_size(int desktop_w, int desktop_h, int& w, int& h) {
  // Nine tenths of the desktop at most, exactly 4:3.
  const int unit = std::max(1, std::min(desktop_w * 9 / 10 / 4, desktop_h * 9 / 10 / 3));
  w = unit * 4;
  h = unit * 3;
}

WindowFrontEnd::WindowFrontEnd(std::string title) : title_(std::move(title)) {}

WindowFrontEnd::~WindowFrontEnd() {
  if (scaled_texture_) sdl.DestroyTexture(scaled_texture_);
  if (text_texture_) sdl.DestroyTexture(text_texture_);
  if (graphics_texture_) sdl.DestroyTexture(graphics_texture_);
  if (renderer_) sdl.DestroyRenderer(renderer_);
  if (window_) sdl.DestroyWindow(window_);
  if (window_) sdl.Quit();
}

bool WindowFrontEnd::start() {
  // A window needs a display; without one SDL would pick a driver that shows nothing.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) return false;
  std::string reason;
  if (!load_sdl(&reason)) {
    std::fprintf(stderr, "machine: %s\n", reason.c_str());
    return false;
  }
  // Ctrl-C and other signals end the program as they would anywhere, not as a window close.
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (sdl.Init(SDL_INIT_VIDEO) != 0) return false;
  // A 4:3 window, as the VGA's monitor was, as large as leaves room on the desktop.
  int width = 720, height = 540;
  SDL_DisplayMode desktop;
  if (sdl.GetDesktopDisplayMode(0, &desktop) == 0) initial_window_size(desktop.w, desktop.h, width, height);
  window_ = sdl.CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    sdl.Quit();
    return false;
  }
  renderer_ = sdl.CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = sdl.CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return false;
  // One streaming texture per mode, reused for every frame, enlarged by whole
  // multiples without smoothing.
  text_texture_ = sdl.CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, TEXT_PIXELS_WIDE,
                                    TEXT_PIXELS_HIGH);
  graphics_texture_ = sdl.CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  if (!text_texture_ || !graphics_texture_) return false;
  sdl.SetTextureScaleMode(text_texture_, SDL_ScaleModeNearest);
  sdl.SetTextureScaleMode(graphics_texture_, SDL_ScaleModeNearest);
  sdl.StopTextInput();
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (sdl.GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
    x_connection_ = ConnectionNumber(info.info.x11.display);
#endif

  return true;
}

void WindowFrontEnd::handle_events(Machine& m) {
  SDL_Event e;
  while (sdl.PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        if (!closing_) {
          closing_ = true;
          held_.take(Key{0x01, 0x1B});
        }
        break;
      case SDL_WINDOWEVENT:
        // Sizes come from the renderer at every present; any window event redraws.
        dirty_window_ = true;
        break;
      case SDL_KEYDOWN: {
        const SDL_Scancode sc = e.key.keysym.scancode;
        const uint16_t mod = e.key.keysym.mod;
        if ((mod & KMOD_ALT) && sc == SDL_SCANCODE_RETURN) {
          toggle_fullscreen();
          break;
        }
        bool shift = (mod & KMOD_SHIFT) != 0;
        if (keypad(sc) && (mod & KMOD_NUM)) shift = !shift;
        if (!keypad(sc) && (mod & KMOD_CAPS) && sdl.GetKeyFromScancode(sc) >= 'a' && sdl.GetKeyFromScancode(sc) <= 'z')
          shift = !shift;
        Key k;
        if (pc_key_for_sdl(sc, shift, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, k)) held_.take(k);
        break;
      }
      default:
        break;
    }
  }
  held_.feed(m);
}

void WindowFrontEnd::pump(Machine& m) {
  if (!window_) return;
  m.audio().render_until(m.now());
  handle_events(m);
  present(m, false);
}

void WindowFrontEnd::sleep(long long ns) {
  if (!window_) return FrontEnd::sleep(ns);
  // What SDL has already read from the server is not seen on the socket: it is taken
  // first, and any event ends the sleep.
  sdl.PumpEvents();
  if (sdl.HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  if (x_connection_ >= 0) {
    pollfd connection{x_connection_, POLLIN, 0};
    const timespec ts{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
    ppoll(&connection, 1, &ts, nullptr);
    return;
  }
  // Elsewhere SDL waits in whole milliseconds: those for events, the rest in a sleep.
  if (ns >= 1'000'000) sdl.WaitEventTimeout(nullptr, int(std::min<long long>(ns / 1'000'000, 1000)));
  else FrontEnd::sleep(ns);
}

void WindowFrontEnd::frame(Machine& m) {
  if (!window_) return;
  m.audio().render_until(m.now());
  present(m, false);
}

void WindowFrontEnd::present(Machine& m, bool force) {
  // Once a frame of the machine, so a change made just after its frame started (a
  // retrace wait's) is shown at once; or after 1/70 s where the machine's frames stand.
  const int64_t now = mono_ns();
  if (!force && m.frames() == presented_frame_ && now - last_present_ns_ < 1'000'000'000 / 70) return;
  const Vga& vga = m.vga();
  SDL_Texture* texture = nullptr;
  // The size the renderer really draws at now: a resize or a fullscreen toggle
  // changes it, and so do the moves between them, whatever events came.
  int w = 0, h = 0;
  if (sdl.GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) sdl.GetWindowSize(window_, &w, &h);
  const bool resized = w != output_w_ || h != output_h_;
  if (resized) {
    output_w_ = w;
    output_h_ = h;
    sdl.RenderSetViewport(renderer_, nullptr);
  }
  bool changed = dirty_window_ || resized || force || vga.mode != shown_mode_;
  if (vga.mode == 0x13) {
    const uint8_t* frame = m.graphics_memory();
    if (changed || vga.changes != shown_changes_ || shown_frame_.size() != 64000 ||
        std::memcmp(frame, shown_frame_.data(), 64000) != 0) {
      shown_frame_.assign(frame, frame + 64000);
      render_graphics_xrgb(m, pixels_);
      sdl.UpdateTexture(graphics_texture_, nullptr, pixels_.data(), 320 * 4);
      changed = true;
    }
    texture = graphics_texture_;
  } else {
    const bool cursor = cursor_phase(m.frames()) && vga.cursor_visible();
    const uint8_t* text = m.text_memory();
    if (changed || vga.changes != shown_changes_ || cursor != shown_cursor_ || shown_text_.size() != 4000 ||
        std::memcmp(text, shown_text_.data(), 4000) != 0) {
      shown_text_.assign(text, text + 4000);
      shown_cursor_ = cursor;
      render_text_xrgb(m, cursor, pixels_);
      sdl.UpdateTexture(text_texture_, nullptr, pixels_.data(), TEXT_PIXELS_WIDE * 4);
      changed = true;
    }
    texture = text_texture_;
  }
  if (!changed) return;
  shown_mode_ = vga.mode;
  shown_changes_ = vga.changes;
  dirty_window_ = false;
  last_present_ns_ = now;
  presented_frame_ = m.frames();

  const int src_w = vga.mode == 0x13 ? 320 : TEXT_PIXELS_WIDE, src_h = vga.mode == 0x13 ? 200 : TEXT_PIXELS_HIGH;
  const PictureGeometry g = picture_geometry(w, h, src_w, src_h);
  const SDL_Rect dst{g.x, g.y, g.w, g.h};
  // Whole multiples first, sharp; then one smooth step to the final size. Without
  // render targets the picture is stretched in one step.
  SDL_Texture* sharp = g.scale_w == g.w && g.scale_h == g.h ? nullptr : scaled_texture(g.scale_w, g.scale_h);
  if (sharp && sdl.SetRenderTarget(renderer_, sharp) == 0) {
    sdl.RenderCopy(renderer_, texture, nullptr, nullptr);
    texture = sharp;
  }
  sdl.SetRenderTarget(renderer_, nullptr);
  sdl.SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  sdl.RenderClear(renderer_);
  sdl.RenderCopy(renderer_, texture, nullptr, &dst);
  sdl.RenderPresent(renderer_);
  ++presents_;
}

void WindowFrontEnd::toggle_fullscreen() {
  fullscreen_ = !fullscreen_;
  dirty_window_ = true;
  if (fullscreen_) own_fullscreen_ = !fullscreen_by_window_system(window_);
  if (!own_fullscreen_) {
    sdl.SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  // Fullscreen by hand: a borderless window over the whole display, and back.
  if (fullscreen_) {
    sdl.GetWindowPosition(window_, &windowed_x_, &windowed_y_);
    sdl.GetWindowSize(window_, &windowed_w_, &windowed_h_);
    SDL_Rect bounds{0, 0, windowed_w_, windowed_h_};
    sdl.GetDisplayBounds(std::max(0, sdl.GetWindowDisplayIndex(window_)), &bounds);
    sdl.SetWindowBordered(window_, SDL_FALSE);
    sdl.SetWindowPosition(window_, bounds.x, bounds.y);
    sdl.SetWindowSize(window_, bounds.w, bounds.h);
  } else {
    sdl.SetWindowBordered(window_, SDL_TRUE);
    sdl.SetWindowSize(window_, windowed_w_, windowed_h_);
    sdl.SetWindowPosition(window_, windowed_x_, windowed_y_);
  }
  sdl.RaiseWindow(window_);
}

SDL_Texture* WindowFrontEnd::scaled_texture(int w, int h) {
  if (scaled_texture_ && scaled_w_ == w && scaled_h_ == h) return scaled_texture_;
  if (scaled_texture_) sdl.DestroyTexture(scaled_texture_);
  scaled_texture_ = sdl.CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (scaled_texture_) sdl.SetTextureScaleMode(scaled_texture_, SDL_ScaleModeLinear);
  scaled_w_ = w;
  scaled_h_ = h;
  return scaled_texture_;
}

void WindowFrontEnd::finish(Machine& m, int, const std::string& reason) {
  // The window closes with the program: a run that ended before the program used the
  // display (its usage text, a refused pack) leaves its lines in the launching terminal.
  if (!m.display_touched() && m.vga().mode == 0x03) {
    std::istringstream rows(text_screen_utf8(m));
    std::string text;
    for (std::string row; std::getline(rows, row);) {
      row.erase(row.find_last_not_of(' ') + 1);
      text += row + '\n';
    }
    text.erase(text.find_last_not_of('\n') + 1);
    if (!text.empty()) std::printf("%s\n", text.c_str());
  }
  if (!reason.empty()) std::fprintf(stderr, "machine: %s\n", reason.c_str());
}
