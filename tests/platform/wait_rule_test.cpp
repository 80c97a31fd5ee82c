// When the machine sees a program wait: the poll rules and the real wait for a key, as a
// table of what programs do (the calls they make, in order) against what the rule says
// at each step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wait_rule.h"

namespace {

// One call of the program, and what the rule is expected to say of it.
enum Step {
  KEY,       // a key arrives in the buffer
  CALL,      // any other call into the machine: drawing, a DOS call, a delay
  EMPTY,     // kbhit finds the keyboard empty
  BLOCKED,   // a blocking key read finds it empty
  PORT,      // a read of 3DAh giving the same value as before
  PORT_NEW,  // a read of 3DAh giving a new value
  SHARED,    // a read of block_done giving the same value
};

// What the rule says: "k" a real wait for a key, "i" time may pass to the next event,
// "p" a poll of a port or shared word, "-" none of these.
std::string run(const std::vector<Step>& steps) {
  WaitRule rule;
  std::string said;
  uint8_t value = 0;
  static const uint16_t block_done = 0;
  for (Step s : steps) {
    std::string here;
    switch (s) {
      case KEY:
        rule.key_arrived();
        break;
      case CALL:
        rule.activity();
        break;
      case EMPTY:
      case BLOCKED: {
        rule.activity();  // kbhit, or INT 16h
        rule.activity();  // the machine's test under it
        const WaitRule::KeyboardWait w = rule.keyboard_empty(s == BLOCKED);
        if (w.for_key) here += "k";
        if (w.idle) here += "i";
        break;
      }
      case PORT:
      case PORT_NEW:
        if (rule.port_poll(0x3DA)) here += "p";
        if (s == PORT_NEW) ++value;
        rule.port_value(0x3DA, value);
        break;
      case SHARED:
        if (rule.shared_poll(&block_done, 0)) here += "p";
        break;
    }
    said += (here.empty() ? "-" : here) + " ";
  }
  return said;
}

TEST(WaitRule, TellsAWaitingProgramFromAWorkingOne) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* said;
  } cases[] = {
      {"a blocking read is a real wait at once", {KEY, CALL, BLOCKED}, "- - ki "},
      {"drain, then a question: the key comes at the question",
       {KEY, EMPTY, CALL, CALL, BLOCKED}, "- - - - ki "},
      {"drain, then a viewer polling between frames: its first poll is the wait",
       {KEY, EMPTY, CALL, PORT, PORT, PORT, EMPTY}, "- - - - - p k "},
      {"a loop polling between frames waits, and keeps its rhythm",
       {EMPTY, PORT_NEW, PORT, PORT, EMPTY, PORT_NEW, PORT, EMPTY}, "- - - p k - - k "},
      {"a bare kbhit loop waits and lets time pass", {KEY, EMPTY, EMPTY, EMPTY}, "- - ki ki "},
      {"a key that arrives counts afresh (found, then read)",
       {EMPTY, EMPTY, KEY, CALL, CALL, EMPTY, EMPTY}, "- ki - - - - ki "},
      {"a port read a third time unchanged is a poll", {PORT, PORT, PORT, PORT}, "- - p p "},
      {"a call in between ends a port poll", {PORT, PORT, CALL, PORT, PORT}, "- - - - - "},
      {"a changed value starts the count again", {PORT, PORT_NEW, PORT, PORT, PORT}, "- - - p p "},
      {"a delay is activity: it ends polls and is no key wait",
       {KEY, EMPTY, CALL, EMPTY, PORT, PORT, CALL, PORT}, "- - - k - - - - "},
      {"a delay between keyboard tests: waiting, but paced", {KEY, EMPTY, CALL, EMPTY, CALL, EMPTY}, "- - - k - k "},
      {"a shared word read twice unchanged is a poll", {SHARED, SHARED, CALL, SHARED, SHARED}, "- p - - p "},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.steps), c.said) << c.what;
}

}  // namespace
