// Intel 8237 DMA controller, the first one (8-bit channels 0-3), with the PC/AT page
// registers. Ports: 00h-07h channel address and count (two byte accesses through the
// byte flip-flop), 08h status (read: terminal count bits 0-3), 0Ah single-channel mask,
// 0Bh mode, 0Ch clear the flip-flop, 0Dh master clear, 0Eh clear all masks, 0Fh write
// all masks; page registers 87h, 83h, 81h, 82h for channels 0-3.
// A device takes the bytes of its channel with `fetch`: memory at page x 65536 +
// address, the address stepping inside its 64 KB page as the chip's does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/dma_channel.h"
#include "platform/memory.h"
#include "platform/port_bus.h"

class Dma : public PortDevice {
 public:
  static constexpr int CHANNELS = 4;
  static constexpr uint16_t MASK_PORT = 0x0A, MODE_PORT = 0x0B, FLIP_FLOP_PORT = 0x0C;
  static constexpr uint8_t PAGE_PORTS[CHANNELS] = {0x87, 0x83, 0x81, 0x82};

  explicit Dma(ConventionalMemory& memory) : memory_(memory) {}

  // Up to `max` bytes of a read transfer (memory to device) of `channel` into `out`;
  // fewer when the channel reaches terminal count, none when it is masked, idle after
  // terminal count, or programmed for another kind of transfer.
  size_t fetch(int channel, uint8_t* out, size_t max);
  bool terminal_count(int channel) const { return channels_[size_t(channel)].done; }
  bool masked(int channel) const { return channels_[size_t(channel)].masked; }
  uint16_t address(int channel) const { return channels_[size_t(channel)].address; }
  uint16_t count(int channel) const { return channels_[size_t(channel)].count; }
  uint8_t page(int channel) const { return channels_[size_t(channel)].page; }
  uint8_t mode(int channel) const { return channels_[size_t(channel)].mode; }

  uint8_t read_port(uint16_t port) override;
  void write_port(uint16_t port, uint8_t value) override;

 private:
  struct Channel {
    uint16_t base_address = 0, base_count = 0, address = 0, count = 0;
    uint8_t page = 0, mode = 0;
    bool masked = true;  // every channel is masked after a reset
    bool done = false;   // reached terminal count; idle until programmed again
  };
  uint16_t write_half(uint16_t old, uint8_t value);

  ConventionalMemory& memory_;
  std::array<Channel, CHANNELS> channels_{};
  bool high_byte_ = false;  // the byte flip-flop
  uint8_t status_ = 0;
};

// One channel of the controller, for the device wired to it.
class DmaChannelOf final : public DmaChannel {
 public:
  DmaChannelOf(Dma& dma, int channel) : dma_(dma), channel_(channel) {}
  size_t fetch(uint8_t* out, size_t max) override { return dma_.fetch(channel_, out, max); }

 private:
  Dma& dma_;
  int channel_;
};
