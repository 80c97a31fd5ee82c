// Running shell commands, and a terminal of the test's own in tmux: keys go in with
// send-keys, the screen comes back with capture-pane.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/platform/test_support.h"

// The command's standard output (and standard error unless `quiet`).
inline std::string shell(const std::string& command, bool quiet = false) {
  std::string out;
  if (FILE* p = ::popen((command + (quiet ? " 2>/dev/null" : " 2>&1")).c_str(), "r")) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

class Tmux {
 public:
  // A server of its own each time: one just told to stop may still be going away and
  // would take a new session on the same socket with it.
  Tmux() : socket_("zeb-test-" + std::to_string(::getpid()) + "-" + std::to_string(next_number()++)) {}
  ~Tmux() { shell(tmux() + " kill-server"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;
  static bool available() { return shell("command -v tmux").find("tmux") != std::string::npos; }
  std::string tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }
  // A shell with a short prompt in a terminal of `cols` x `rows` (100x32), in `dir`.
  void start(const std::string& dir, int cols = 100, int rows = 32) {
    shell(tmux() + " new-session -d -s t -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -c " + dir +
          " '" + env_without_machine_variables() +
          " TERM=xterm-256color PS1=\"$ \" sh'");
  }
  void keys(const std::string& k) { shell(tmux() + " send-keys -t t " + k); }
  // Pastes `text` (no single quotes) at once, as a terminal's paste does.
  void paste(const std::string& text) {
    shell(tmux() + " set-buffer -- '" + text + "'");
    shell(tmux() + " paste-buffer -t t");
  }
  std::string screen() { return shell(tmux() + " capture-pane -p -t t"); }
  // Waits until the screen shows `text`; gives the screen.
  std::string wait_for(const std::string& text, int timeout_ms = 5000) {
    std::string s;
    for (int waited = 0; waited < timeout_ms; waited += 50) {
      s = screen();
      if (s.find(text) != std::string::npos) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return s;
  }

 private:
  static int& next_number() {
    static int n = 0;
    return n;
  }
  std::string socket_;
};
