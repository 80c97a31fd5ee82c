// A pseudo-terminal for the terminal front end to draw on: what it writes is read back
// from the master side as it comes (so a large picture never blocks the writer), and
// questions it asks can be answered as a terminal would.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class Pty {
 public:
  int master = -1, slave = -1;
  // `answers`: each time the front end writes the first string, the second is sent back.
  explicit Pty(std::vector<std::pair<std::string, std::string>> answers = {}) : answers_(std::move(answers)) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    fcntl(master, F_SETFL, O_NONBLOCK);
    reader_ = std::thread([this] { read_all(); });
  }
  ~Pty() {
    stop_ = true;
    reader_.join();
    ::close(slave);
    ::close(master);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  // In cells, and in pixels where the terminal says (0: it does not).
  void set_size(int cols, int rows, int x_pixels = 0, int y_pixels = 0) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_xpixel = static_cast<unsigned short>(x_pixels);
    ws.ws_ypixel = static_cast<unsigned short>(y_pixels);
    ioctl(slave, TIOCSWINSZ, &ws);
  }
  // What was written since the last drain, once the writing has paused.
  std::string drain() {
    size_t seen = ~size_t(0);
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::lock_guard<std::mutex> lock(mutex_);
      if (got_.size() == seen) break;
      seen = got_.size();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    std::string s = got_.substr(drained_);
    drained_ = got_.size();
    return s;
  }

 private:
  void read_all() {
    std::vector<size_t> searched(answers_.size(), 0);
    while (!stop_) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 5) <= 0) continue;
      char b[65536];
      const ssize_t n = ::read(master, b, sizeof b);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      got_.append(b, size_t(n));
      for (size_t k = 0; k < answers_.size(); ++k) {
        const size_t at = got_.find(answers_[k].first, searched[k]);
        if (at == std::string::npos) continue;
        searched[k] = at + answers_[k].first.size();
        const std::string& reply = answers_[k].second;
        if (::write(master, reply.data(), reply.size()) < 0) continue;
      }
    }
  }
  std::vector<std::pair<std::string, std::string>> answers_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string got_;
  size_t drained_ = 0;
};
