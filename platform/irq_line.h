// An interrupt request line as the device that drives it sees it: up, down. Where it
// leads (a line of the PIC, or nowhere) is the machine's wiring.
#pragma once

class IrqLine {
 public:
  virtual void raise() = 0;
  virtual void lower() = 0;

 protected:
  ~IrqLine() = default;
};
