// A program of the build in a window on a virtual X server of the test's own: the
// server, screenshots of the window's part of the screen, and the comparison of a
// screenshot with the picture the window should show.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/tmux.h"

namespace window_harness {

inline bool have(const char* tool) { return !shell(std::string("command -v ") + tool, true).empty(); }
inline void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
// What the tests that take screenshots of a window need beside the build.
inline bool have_screenshot_tools() {
  return have("Xvfb") && have("xdotool") && have("xwd") && have("xwdtopnm") && have("xdpyinfo") && have("xwininfo");
}
inline constexpr const char* SCREENSHOT_TOOLS = "Xvfb, xdotool, xwd, xdpyinfo, xwininfo or netpbm";

// Xvfb on a display of its own, for the object's lifetime. Xvfb takes the first display
// number no other server holds and tells it through a pipe, so tests that run at the same
// time never share a server.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int told[2];
    if (::pipe(told) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(told[0]);
      const std::string fd = std::to_string(told[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               (char*)nullptr);
      ::_exit(127);
    }
    ::close(told[1]);
    std::string number;
    pollfd in{told[0], POLLIN, 0};
    char c = 0;
    while (::poll(&in, 1, 10000) == 1 && ::read(told[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(told[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    for (int i = 0; i < 100 && !ready(); ++i) sleep_ms(50);
  }
  ~VirtualDisplay() {
    for (pid_t pid : {wm_pid_, pid_})
      if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
      }
  }
  // A window manager on the display (openbox); false when it cannot start.
  bool start_window_manager() {
    wm_pid_ = ::fork();
    if (wm_pid_ == 0) {
      ::setenv("DISPLAY", name_.c_str(), 1);
      ::execlp("openbox", "openbox", "--sm-disable", (char*)nullptr);
      ::_exit(127);
    }
    // It has taken the display once the root window names its check window.
    for (int i = 0; i < 100; ++i) {
      if (run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos) return true;
      sleep_ms(50);
    }
    return false;
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  bool ready() const { return !name_.empty() && shell("DISPLAY=" + name_ + " xdpyinfo 2>/dev/null | head -1", true).find("name") != std::string::npos; }
  const std::string& name() const { return name_; }
  std::string run(const std::string& command) const { return shell("DISPLAY=" + name_ + " " + command, true); }

 private:
  std::string name_;
  pid_t pid_ = -1, wm_pid_ = -1;
};

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// A binary PPM (P6) as netpbm writes it.
inline Image parse_ppm(const std::string& ppm) {
  Image img;
  size_t pos = 0;
  auto token = [&]() {
    while (pos < ppm.size() && (std::isspace(static_cast<unsigned char>(ppm[pos])) || ppm[pos] == '#')) {
      if (ppm[pos] == '#')
        while (pos < ppm.size() && ppm[pos] != '\n') ++pos;
      else
        ++pos;
    }
    const size_t start = pos;
    while (pos < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[pos]))) ++pos;
    return ppm.substr(start, pos - start);
  };
  if (token() != "P6") return img;
  img.width = std::atoi(token().c_str());
  img.height = std::atoi(token().c_str());
  const int maxval = std::atoi(token().c_str());
  ++pos;
  if (maxval != 255 || img.width <= 0 || img.height <= 0 || ppm.size() < pos + size_t(img.width) * size_t(img.height) * 3)
    return Image{};
  img.rgb.assign(ppm.begin() + long(pos), ppm.begin() + long(pos + size_t(img.width) * size_t(img.height) * 3));
  return img;
}

// The window's inside on the screen, as the X server says; false when it cannot be had.
inline bool window_geometry(const VirtualDisplay& display, const std::string& window, int& x, int& y, int& w, int& h) {
  const std::string info = display.run("xwininfo -id " + window);
  auto field = [&](const char* name) {
    const size_t at = info.find(name);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(name));
  };
  x = field("Absolute upper-left X:");
  y = field("Absolute upper-left Y:");
  w = field("Width:");
  h = field("Height:");
  return x >= 0 && y >= 0 && w > 0 && h > 0;
}

// The window's inside, cut from a shot of the whole screen (a window of its own may
// read back black where the renderer draws through OpenGL); empty when it cannot be had.
inline Image window_screenshot(const VirtualDisplay& display, const std::string& window) {
  int x, y, w, h;
  if (!window_geometry(display, window, x, y, w, h)) return Image{};
  const Image root = parse_ppm(display.run("xwd -silent -root | xwdtopnm 2>/dev/null | pnmdepth 255"));
  Image img;
  if (x + w > root.width || y + h > root.height) return img;
  img.width = w;
  img.height = h;
  for (int row = 0; row < h; ++row)
    img.rgb.insert(img.rgb.end(), root.rgb.begin() + long((size_t(y + row) * size_t(root.width) + size_t(x)) * 3),
                   root.rgb.begin() + long((size_t(y + row) * size_t(root.width) + size_t(x + w)) * 3));
  return img;
}

// How far a screenshot is from `expected` drawn over the largest 4:3 rectangle in its
// middle, black around it. Enlarging and smoothing mix the two nearest source pixels
// across and down only, so each pixel of the rectangle must lie, channel by channel,
// within their colours (exactly their colour where the four are one).
struct Comparison {
  int wrong_inside = 0, lit_outside = 0;
  int rect_w = 0, rect_h = 0;
};

inline Comparison compare_4_3(const Image& shot, const Image& expected) {
  Comparison c;
  int rw = shot.width, rh = shot.width * 3 / 4;
  if (rh > shot.height) {
    rh = shot.height;
    rw = shot.height * 4 / 3;
  }
  c.rect_w = rw;
  c.rect_h = rh;
  const int rx = (shot.width - rw) / 2, ry = (shot.height - rh) / 2;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const uint8_t* got = &shot.rgb[(size_t(y) * size_t(shot.width) + size_t(x)) * 3];
      // A pixel or two of rounding at the rectangle's edges.
      const bool inside = x >= rx + 1 && x < rx + rw - 1 && y >= ry + 1 && y < ry + rh - 1;
      const bool outside = x < rx - 1 || x > rx + rw || y < ry - 1 || y > ry + rh;
      if (outside) {
        c.lit_outside += (got[0] | got[1] | got[2]) != 0;
        continue;
      }
      if (!inside) continue;
      const int sx = std::clamp(int(std::floor((x - rx + 0.5) * expected.width / rw - 0.5)), 0, expected.width - 1);
      const int sy = std::clamp(int(std::floor((y - ry + 0.5) * expected.height / rh - 0.5)), 0, expected.height - 1);
      bool ok = true;
      for (int ch = 0; ch < 3 && ok; ++ch) {
        int lo = 255, hi = 0;
        for (int dy = 0; dy <= 1; ++dy)
          for (int dx = 0; dx <= 1; ++dx) {
            const int ex = std::min(sx + dx, expected.width - 1), ey = std::min(sy + dy, expected.height - 1);
            const int v = expected.rgb[(size_t(ey) * size_t(expected.width) + size_t(ex)) * 3 + size_t(ch)];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
          }
        ok = got[ch] >= lo - 4 && got[ch] <= hi + 4;
      }
      c.wrong_inside += !ok;
    }
  return c;
}

}  // namespace window_harness
