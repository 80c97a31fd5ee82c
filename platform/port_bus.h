// The I/O port bus: each device registers the ports it answers. A port nobody answers
// reads FFh and ignores writes, as on a bus with nothing there.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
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
  // The 512 KB table of the last machine is taken again with the entries its devices
  // registered cleared, so a fresh machine per test case (or per fuzz input) costs no
  // 512 KB of clearing; the first one comes as zeroed pages from the system.
  PortBus() : devices_(take_spare()) {
    if (!devices_) devices_ = static_cast<PortDevice**>(std::calloc(0x10000, sizeof(PortDevice*)));
    if (!devices_) throw std::bad_alloc();
  }
  ~PortBus() {
    for (const auto& [first, last] : attached_)
      for (uint32_t p = first; p <= last; ++p) devices_[p] = nullptr;
    PortDevice** old = spare().exchange(devices_);
    std::free(old);
  }
  PortBus(const PortBus&) = delete;
  PortBus& operator=(const PortBus&) = delete;

  void attach(uint16_t first, uint16_t last, PortDevice* device) {
    for (uint32_t p = first; p <= last; ++p) devices_[p] = device;
    attached_.emplace_back(first, last);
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
  static std::atomic<PortDevice**>& spare() {
    static std::atomic<PortDevice**> table{nullptr};
    return table;
  }
  static PortDevice** take_spare() { return spare().exchange(nullptr); }

  PortDevice** devices_;
  std::vector<std::pair<uint16_t, uint16_t>> attached_;  // every range ever set
};
