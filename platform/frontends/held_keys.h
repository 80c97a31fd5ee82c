// Keys a front end has taken from the host but the BIOS buffer has no room for yet.
// The BIOS buffer holds 15 keys, as the PC's did; a PC's keyboard never delivered a
// burst faster than the program took it, but a paste into a terminal or a window does.
// Held here, the keys go into the BIOS buffer as it drains, all of them, in order.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "platform/keyboard.h"
#include "platform/machine.h"

class HeldKeys {
 public:
  // A bound on what a paste can hold back (far beyond any name or path); the rest of a
  // larger paste is dropped, as keys typed into a full buffer always were.
  static constexpr size_t LIMIT = 65536;

  void take(const Key& k) {
    if (keys_.size() < LIMIT) keys_.push_back(k);
  }
  void take(const std::vector<Key>& keys) {
    for (const Key& k : keys) take(k);
  }
  // As many as the BIOS buffer takes now.
  void feed(Machine& m) {
    while (!keys_.empty() && m.type_key(keys_.front())) keys_.pop_front();
  }
  size_t size() const { return keys_.size(); }

 private:
  std::deque<Key> keys_;
};
