// A front end shows the machine to a person or a test and feeds its keyboard: the
// window, the terminal, or the headless one. The machine calls it at its waits.
#pragma once

#include <string>

class Machine;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // The program looked for a key and found the buffer empty; keys may arrive now.
  virtual void input_wanted(Machine&) {}
  // No key will ever come again (a key script that is used up, a window closing). A
  // program that then waits for a key, or polls an empty keyboard for the grace time,
  // is ended with the status and reason below.
  virtual bool input_exhausted() const { return false; }
  virtual int exhausted_status() const { return 124; }
  virtual std::string exhausted_reason() const { return "the key script is used up and the program waits for a key"; }
  virtual long long exhausted_grace_ms() const { return 2000; }
  // Host events and presentation while the program waits, and at every frame start.
  virtual void pump(Machine&) {}
  virtual void frame(Machine&) {}
  // Sleeps up to `ns` nanoseconds of host time, or less when host input arrives.
  virtual void sleep(long long ns);
  // The run ends with `status`; `reason` is set when the machine ended it.
  virtual void finish(Machine&, int /*status*/, const std::string& /*reason*/) {}
  // The machine's clock follows the host's (a person is watching) or is virtual.
  virtual bool real_time() const { return false; }
  // Whoever runs the program sees the host's standard output (the terminal it shares,
  // a script's capture), so the program's lines go there until it first uses the
  // display. False where only the machine's screen is seen (a window): they go there.
  virtual bool host_output_seen() const { return true; }
};
