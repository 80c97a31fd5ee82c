// The plain programs the terminal measures are set beside: in raw mode, it redraws two
// rows of 80 coloured cells for every key and otherwise sleeps on its input;
// --tick-hz=N also wakes it N times a second for nothing, as a timer would. Ends on q.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <algorithm>

int main(int argc, char** argv) {
  int tick_ms = -1;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--tick-hz=", 10) == 0) tick_ms = 1000 / std::max(1, std::atoi(argv[i] + 10));
  termios saved{}, raw{};
  tcgetattr(0, &saved);
  raw = saved;
  raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(0, TCSANOW, &raw);
  auto redraw = [](int n) {
    std::string out;
    for (int row = 0; row < 2; ++row) {
      char head[48];
      std::snprintf(head, sizeof head, "\033[%d;1H\033[0;97;44m", 5 + row);
      out += head;
      for (int col = 0; col < 80; ++col) out += char('a' + (n + row + col) % 26);
    }
    out += "\033[0m";
    if (write(1, out.data(), out.size()) < 0) return;
  };
  redraw(0);
  for (int n = 1;; ) {
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, tick_ms) <= 0) continue;
    char buffer[256];
    const ssize_t got = read(0, buffer, sizeof buffer);
    if (got < 0 || (got > 0 && std::memchr(buffer, 'q', size_t(got)))) break;
    if (got > 0) redraw(n++);
  }
  tcsetattr(0, TCSANOW, &saved);
  return 0;
}
