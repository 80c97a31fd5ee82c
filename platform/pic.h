// Intel 8259 programmable interrupt controller, the first one (IRQ 0-7, vectors 08h-0Fh).
// Ports: 20h command (20h = non-specific end of interrupt; reads give the request
// register), 21h interrupt mask (bit n set masks IRQ n).
// Lines have a level: a request is latched on a line's rising edge and stays until the
// CPU takes it. Lines 8-15 belong to a second controller this machine does not have.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/irq_line.h"
#include "platform/port_bus.h"

class Pic : public PortDevice {
 public:
  static constexpr uint16_t COMMAND_PORT = 0x20, MASK_PORT = 0x21;
  static constexpr uint8_t VECTOR_BASE = 0x08;
  static constexpr int LINES = 8;

  explicit Pic(std::function<void()> changed) : changed_(std::move(changed)) {}

  static bool serves(int irq) { return irq >= 0 && irq < LINES; }
  // A device drives its line high: a request on the rising edge. False for a line
  // this controller does not serve (the request goes nowhere).
  bool raise(int irq);
  void lower(int irq);
  // An edge-triggered device's pulse: up and down again, one request.
  bool pulse(int irq) {
    const bool served = raise(irq);
    lower(irq);
    return served;
  }
  bool line(int irq) const { return serves(irq) && (lines_ & (1u << irq)); }
  // The IRQ the CPU would be interrupted by now, or -1.
  int deliverable() const;
  // The CPU takes the interrupt: request cleared, in service set.
  void acknowledge(int irq);

  uint8_t request() const { return irr_; }
  uint8_t in_service() const { return isr_; }
  uint8_t mask() const { return imr_; }

  uint8_t read_port(uint16_t port) override;
  void write_port(uint16_t port, uint8_t value) override;

 private:
  uint8_t irr_ = 0, isr_ = 0, lines_ = 0;
  uint8_t imr_ = 0xB8;  // as DOS leaves it: timer, keyboard, cascade and floppy unmasked
  std::function<void()> changed_;
};

// One line of the controller, for the device wired to it.
class PicLine final : public IrqLine {
 public:
  PicLine(Pic& pic, int irq) : pic_(pic), irq_(irq) {}
  void raise() override { pic_.raise(irq_); }  // a line the PIC does not serve interrupts nobody
  void lower() override { pic_.lower(irq_); }

 private:
  Pic& pic_;
  int irq_;
};
