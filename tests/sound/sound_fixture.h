// Helpers for the sound tests: a port recorder in place of the devices, and a fresh
// program state per case.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine.h"
#include "sound/sound_config.h"

// Answers the engine's ports in place of the devices and keeps every write in order.
class PortRecorder : public PortDevice {
 public:
  struct Write {
    uint16_t port;
    uint8_t value;
    bool interrupts;
    bool operator==(const Write& o) const { return port == o.port && value == o.value; }
  };
  explicit PortRecorder(Machine& m) : m_(m) {
    m.ports().attach(0x00, 0x0F, this);
    for (uint16_t p : {0x81, 0x82, 0x83, 0x87}) m.ports().attach(p, p, this);
    m.ports().attach(0x20, 0x21, this);
    m.ports().attach(0x220, 0x22F, this);
  }
  uint8_t read_port(uint16_t port) override {
    if (port == 0x21) return mask;
    if (port == 0x22C) return 0x7F;  // never busy
    return 0xFF;
  }
  void write_port(uint16_t port, uint8_t value) override {
    if (port == 0x21) mask = value;
    writes.push_back({port, value, m_.interrupts_enabled()});
  }
  std::vector<Write> writes;
  uint8_t mask = 0xB8;

 private:
  Machine& m_;
};

inline std::string describe(const std::vector<PortRecorder::Write>& w) {
  std::string s;
  char b[16];
  for (const auto& x : w) {
    std::snprintf(b, sizeof b, "%03X<-%02X ", x.port, x.value);
    s += b;
  }
  return s;
}
