// How the machine tells a program that waits from one that works. A program on the PC
// waits by polling (a status port, a word an interrupt handler sets, the keyboard) or
// by blocking in a key read; the machine watches for those patterns so that it can let
// time pass instead of spinning, and so that a scripted key, or a screen dump, comes at
// the moment a person's would: when the program really waits for a key.
//
// The rules:
// - A port poll: the same port read for the third time in a row with nothing else in
//   between and its value unchanged. The machine may let time pass until the port can
//   next change (its device says when).
// - A shared-word poll: the same word read twice in a row, unchanged, with nothing else
//   in between. Only an event (an interrupt) can change it: time passes to the next one.
// - A keyboard poll: an empty-keyboard test that follows the previous one with nothing
//   else in between (at most the call that carried it, INT 16h, and no port read): time
//   passes to the next event. A loop that also paces itself (a retrace wait per frame)
//   keeps its own rhythm.
// - A real wait for a key: a blocking key read that finds the buffer empty, or the
//   second empty-keyboard test since the last key arrived. A loop that polls between
//   frames is waiting; a single pass that empties the waiting keys (and then asks or
//   shows something) is not, so the key comes at its question or its viewer.
// - A delay is activity: it ends every poll, and is no wait for a key.
#pragma once

#include <cstdint>

class WaitRule {
 public:
  // Any call of the program into the machine other than a port read or shared read.
  void activity() { ++activity_; }

  // Before a read of `port`: true when the read is a poll.
  bool port_poll(uint16_t port) {
    ++port_reads_;
    const bool repeat = port == last_port_ && activity_ == last_port_activity_;
    read_repeats_ = repeat ? read_repeats_ + 1 : 0;
    return repeat && read_repeats_ >= 2;
  }
  // After it, with the value read.
  void port_value(uint16_t port, uint8_t value) {
    if (value != last_value_) read_repeats_ = 0;
    last_port_ = port;
    last_value_ = value;
    last_port_activity_ = activity_;
  }

  // A read of a word shared with an interrupt handler: true when it is a poll.
  bool shared_poll(const void* where, uint16_t value) {
    const bool poll = where == last_shared_ && value == last_shared_value_ && activity_ == last_shared_activity_;
    last_shared_ = where;
    last_shared_value_ = value;
    last_shared_activity_ = activity_;
    return poll;
  }

  // A key entered the keyboard buffer.
  void key_arrived() { empty_tests_ = 0; }

  struct KeyboardWait {
    bool for_key;  // the program really waits for a key: a scripted key may come
    bool idle;     // nothing else happens until an event: time may pass to it
  };
  // The program found the keyboard empty: in a test (kbhit, INT 16h function 11h) or in
  // a blocking read. Count the test's own call as activity first.
  KeyboardWait keyboard_empty(bool blocking);

 private:
  uint64_t activity_ = 0;
  uint64_t port_reads_ = 0;
  uint32_t last_port_ = 0x10000;  // none yet
  uint8_t last_value_ = 0;
  uint64_t last_port_activity_ = ~uint64_t(0);
  int read_repeats_ = 0;

  const void* last_shared_ = nullptr;
  uint16_t last_shared_value_ = 0;
  uint64_t last_shared_activity_ = ~uint64_t(0);

  bool tested_ = false;  // an empty-keyboard test before this one
  uint64_t last_test_activity_ = 0, last_test_port_reads_ = 0;
  int empty_tests_ = 0;
};
