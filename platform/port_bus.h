// The I/O port bus: each device registers the ports it answers. A port nobody answers
// reads FFh and ignores writes, as on a bus with nothing there.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scheduler.h"

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t read_port(uint16_t port) = 0;
  virtual void write_port(uint16_t port, uint8_t value) = 0;
  // For a status port: when its value can next change, seen from `now` (a program
  // polling it may sleep until then). 0 for a port whose value does not follow time.
  virtual Ticks stable_until(uint16_t /*port*/, Ticks /*now*/) const { return 0; }
};

class PortBus {
 public:
  PortBus() : devices_(0x10000, nullptr) {}
  void attach(uint16_t first, uint16_t last, PortDevice* device) {
    for (uint32_t p = first; p <= last; ++p) devices_[p] = device;
  }
  void detach(uint16_t first, uint16_t last) { attach(first, last, nullptr); }
  uint8_t read(uint16_t port) {
    PortDevice* d = devices_[port];
    return d ? d->read_port(port) : 0xFF;
  }
  Ticks stable_until(uint16_t port, Ticks now) const {
    const PortDevice* d = devices_[port];
    return d ? d->stable_until(port, now) : NEVER;
  }
  void write(uint16_t port, uint8_t value) {
    if (PortDevice* d = devices_[port]) d->write_port(port, value);
  }

 private:
  std::vector<PortDevice*> devices_;
};
