// The BIOS keyboard buffer: a ring of (scan code, character) words that the front end
// fills and INT 16h empties. Like the BIOS's, it holds 15 keys; a key typed into a full
// buffer is lost.
#pragma once

#include <array>
#include <cstdint>

struct Key {
  uint8_t scan = 0;
  uint8_t character = 0;
};

class KeyboardBuffer {
 public:
  static constexpr int CAPACITY = 15;
  bool empty() const { return head_ == tail_; }
  bool full() const { return next(tail_) == head_; }
  bool push(Key k) {
    if (full()) return false;
    ring_[tail_] = k;
    tail_ = next(tail_);
    return true;
  }
  Key peek() const { return ring_[head_]; }
  Key pop() {
    Key k = ring_[head_];
    head_ = next(head_);
    return k;
  }
  void clear() { head_ = tail_; }

 private:
  static int next(int i) { return (i + 1) % (CAPACITY + 1); }
  std::array<Key, CAPACITY + 1> ring_{};
  int head_ = 0, tail_ = 0;
};
