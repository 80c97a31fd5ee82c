// Runs a program in a pseudo-terminal of its own and measures it from outside, as a
// person at a terminal would feel it:
//   pty_key_probe keys N KEY1 KEY2 -- program args...
//     types N keys (KEY1 and KEY2 in turn, C escapes allowed, e.g. "\033[C"), each at a
//     random moment once the screen has been still, and times each from the key's
//     write to the first byte the program writes back;
//   pty_key_probe idle SECONDS -- program args...
//     lets it sit for SECONDS and reads its processor time (utime + stime) and its
//     wake-ups (voluntary context switches of all its threads) from /proc.
// Before either, the screen is let settle and the keys of --start (if any) typed, each
// followed by a settle. Prints "name value" lines.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int64_t now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::string unescape(const char* s) {
  std::string out;
  for (; *s; ++s) {
    if (*s != '\\' || !s[1]) {
      out += *s;
      continue;
    }
    ++s;
    if (*s == 'r') out += '\r';
    else if (*s == 'n') out += '\n';
    else if (*s >= '0' && *s <= '7') {
      int v = 0;
      for (int i = 0; i < 3 && *s >= '0' && *s <= '7'; ++i, ++s) v = v * 8 + (*s - '0');
      --s;
      out += char(v);
    } else out += *s;
  }
  return out;
}

// Reads what the program writes until it has been quiet for `quiet_ms` (or `limit_ms`
// passed); gives the bytes read.
size_t drain_until_quiet(int master, int quiet_ms, int limit_ms) {
  const int64_t end = now_ns() + int64_t(limit_ms) * 1'000'000;
  size_t total = 0;
  char buffer[65536];
  while (now_ns() < end) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, quiet_ms) <= 0) break;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    total += size_t(n);
  }
  return total;
}

// The process's processor time (clock ticks) and its threads' voluntary switches.
bool read_usage(pid_t pid, long long& ticks, long long& switches) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  long long utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {  // field 3 is the state
    if (i == 14) utime = std::atoll(f.c_str());
    if (i == 15) {
      stime = std::atoll(f.c_str());
      break;
    }
  }
  ticks = utime + stime;
  switches = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(tasks.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream status(tasks + "/" + e->d_name + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) switches += std::atoll(line.c_str() + 24);
  }
  closedir(d);
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: pty_key_probe [--size=COLSxROWS] [--start=KEY]... keys N KEY1 KEY2 -- program args...\n"
               "       pty_key_probe [--size=COLSxROWS] [--start=KEY]... idle SECONDS -- program args...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int cols = 100, rows = 32;
  std::vector<std::string> start_keys;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0 && argv[i][2]; ++i) {
    if (std::strncmp(argv[i], "--size=", 7) == 0) std::sscanf(argv[i] + 7, "%dx%d", &cols, &rows);
    else if (std::strncmp(argv[i], "--start=", 8) == 0) start_keys.push_back(unescape(argv[i] + 8));
    else return usage();
  }
  if (argc - i < 3) return usage();
  const std::string mode = argv[i++];
  const double amount = std::atof(argv[i++]);
  std::string key1, key2;
  if (mode == "keys") {
    if (argc - i < 3) return usage();
    key1 = unescape(argv[i++]);
    key2 = unescape(argv[i++]);
  } else if (mode != "idle") {
    return usage();
  }
  if (i >= argc || std::strcmp(argv[i], "--") != 0 || i + 1 >= argc) return usage();
  char** program = argv + i + 1;

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 1;
  const std::string slave_name = ptsname(master);
  winsize ws{};
  ws.ws_col = (unsigned short)cols;
  ws.ws_row = (unsigned short)rows;
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR);
    if (slave < 0) _exit(127);
    ioctl(slave, TIOCSCTTY, 0);
    ioctl(slave, TIOCSWINSZ, &ws);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    close(master);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    execvp(program[0], program);
    _exit(127);
  }
  int status = 0;
  // Still for 0.7 s, or 3 s of an animation that waits for a key.
  drain_until_quiet(master, 700, 3000);
  for (const std::string& k : start_keys) {
    if (write(master, k.data(), k.size()) != ssize_t(k.size())) return 1;
    drain_until_quiet(master, 700, 3000);
  }

  if (mode == "keys") {
    std::vector<int64_t> waits;
    uint32_t seed = uint32_t(now_ns());
    for (int n = 0; n < int(amount); ++n) {
      // A moment unrelated to the program's own rhythm.
      seed = seed * 1103515245u + 12345u;
      drain_until_quiet(master, 40 + int(seed >> 16) % 40, 2000);
      const std::string& k = n % 2 ? key2 : key1;
      const int64_t sent = now_ns();
      if (write(master, k.data(), k.size()) != ssize_t(k.size())) break;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) {
        std::printf("no_answer_to_key %d\n", n);
        break;
      }
      waits.push_back(now_ns() - sent);
      drain_until_quiet(master, 20, 2000);
    }
    std::sort(waits.begin(), waits.end());
    if (!waits.empty()) {
      std::printf("keys %zu\nmedian_us %.1f\nworst_us %.1f\n", waits.size(), double(waits[waits.size() / 2]) / 1e3,
                  double(waits.back()) / 1e3);
    }
  } else {
    long long ticks0, switches0, ticks1, switches1;
    if (!read_usage(pid, ticks0, switches0)) return 1;
    const int64_t t0 = now_ns(), end = t0 + int64_t(amount * 1e9);
    char buffer[65536];
    for (int64_t left; (left = end - now_ns()) > 0;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, int(left / 1'000'000) + 1) > 0 && read(master, buffer, sizeof buffer) <= 0) break;
    }
    const int64_t t1 = now_ns();
    if (!read_usage(pid, ticks1, switches1)) return 1;
    const double seconds = double(t1 - t0) / 1e9;
    std::printf("seconds %.3f\ncpu_percent %.2f\nwakeups_per_second %.1f\n", seconds,
                100.0 * double(ticks1 - ticks0) / double(sysconf(_SC_CLK_TCK)) / seconds,
                double(switches1 - switches0) / seconds);
  }
  kill(pid, SIGTERM);
  drain_until_quiet(master, 200, 2000);
  waitpid(pid, &status, 0);
  close(master);
  return 0;
}
