// Measures a window's key-to-screen time from outside, as a person at the X display
// would feel it:
//   x_key_probe [--start=KEYSYM]... NAME N KEYSYM1 KEYSYM2
// finds the window whose name holds NAME, gives it the focus, types the --start keys
// (each followed by a pause of 1.5 s), then N keys (KEYSYM1 and KEYSYM2 in turn) through
// the XTEST extension, each at a random moment once the window has been still, and
// times each from the key's press to the first damage of the window after which its
// picture differs from the one before the key. Prints "name value" lines.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int64_t now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

Window find_window(Display* d, Window w, const char* name) {
  char* title = nullptr;
  if (XFetchName(d, w, &title) && title) {
    const bool match = std::strstr(title, name) != nullptr;
    XFree(title);
    XWindowAttributes a;
    if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.width > 100) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = find_window(d, children[i], name);
  if (children) XFree(children);
  return found;
}

// The window's picture as the screen shows it (a window drawn through OpenGL may read
// back black on its own), a cheap digest of it.
uint64_t picture(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return 0;
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!img) return 0;
  uint64_t h = 1469598103934665603ull;
  const size_t bytes = size_t(img->bytes_per_line) * size_t(img->height);
  for (size_t i = 0; i < bytes; i += 8) {
    uint64_t v;
    std::memcpy(&v, img->data + i, std::min<size_t>(8, bytes - i));
    h = (h ^ v) * 1099511628211ull;
  }
  XDestroyImage(img);
  return h;
}

// Waits up to `ms` for a damage of the window; true when one came.
bool damaged_within(Display* d, int damage_event, int ms) {
  const int64_t end = now_ns() + int64_t(ms) * 1'000'000;
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == damage_event + XDamageNotify) return true;
    }
    const int64_t left = end - now_ns();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, int(left / 1'000'000) + 1);
  }
}

// Lets the window be still for `quiet_ms` (or `limit_ms` pass).
void settle(Display* d, Damage damage, int damage_event, int quiet_ms, int limit_ms) {
  const int64_t end = now_ns() + int64_t(limit_ms) * 1'000'000;
  while (now_ns() < end && damaged_within(d, damage_event, quiet_ms)) XDamageSubtract(d, damage, None, None);
  XDamageSubtract(d, damage, None, None);
}

void press(Display* d, KeySym key) {
  const KeyCode code = XKeysymToKeycode(d, key);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XFlush(d);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<KeySym> start;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--start=", 8) == 0; ++i) start.push_back(XStringToKeysym(argv[i] + 8));
  if (argc - i != 4) {
    std::fprintf(stderr, "usage: x_key_probe [--start=KEYSYM]... NAME N KEYSYM1 KEYSYM2\n");
    return 2;
  }
  const char* name = argv[i];
  const int count = std::atoi(argv[i + 1]);
  const KeySym keys[2] = {XStringToKeysym(argv[i + 2]), XStringToKeysym(argv[i + 3])};
  Display* d = XOpenDisplay(nullptr);
  int damage_event = 0, damage_error = 0;
  if (!d || !XDamageQueryExtension(d, &damage_event, &damage_error)) return 1;
  Window w = 0;
  for (int tries = 0; tries < 100 && !(w = find_window(d, DefaultRootWindow(d), name)); ++tries) {
    timespec ts{0, 100'000'000};
    nanosleep(&ts, nullptr);
  }
  if (!w) {
    std::printf("no_window 1\n");
    return 1;
  }
  XRaiseWindow(d, w);
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  const Damage damage = XDamageCreate(d, w, XDamageReportNonEmpty);
  XSync(d, False);
  settle(d, damage, damage_event, 700, 3000);
  for (KeySym k : start) {
    press(d, k);
    settle(d, damage, damage_event, 700, 3000);
  }
  std::vector<int64_t> waits;
  uint32_t seed = uint32_t(now_ns());
  for (int n = 0; n < count; ++n) {
    seed = seed * 1103515245u + 12345u;
    settle(d, damage, damage_event, 40 + int(seed >> 16) % 40, 2000);
    const uint64_t before = picture(d, w);
    const int64_t sent = now_ns();
    press(d, keys[n % 2]);
    bool changed = false;
    while (!changed && damaged_within(d, damage_event, 2000)) {
      const int64_t at = now_ns();
      XDamageSubtract(d, damage, None, None);
      if (picture(d, w) != before) {
        waits.push_back(at - sent);
        changed = true;
      }
    }
    if (!changed) {
      std::printf("no_change_after_key %d\n", n);
      break;
    }
  }
  std::sort(waits.begin(), waits.end());
  if (!waits.empty())
    std::printf("keys %zu\nmedian_us %.1f\nworst_us %.1f\n", waits.size(), double(waits[waits.size() / 2]) / 1e3,
                double(waits.back()) / 1e3);
  XCloseDisplay(d);
  return 0;
}
