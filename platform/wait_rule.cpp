#include "platform/wait_rule.h"

WaitRule::KeyboardWait WaitRule::keyboard_empty(bool blocking) {
  if (blocking) return {true, true};
  // Nothing but this test and the call that carried it since the previous test.
  const bool polling = tested_ && activity_ - last_test_activity_ <= 2 && port_reads_ == last_test_port_reads_;
  tested_ = true;
  last_test_activity_ = activity_;
  last_test_port_reads_ = port_reads_;
  if (empty_tests_ < 2) ++empty_tests_;
  return {empty_tests_ >= 2, polling};
}
