/*
 * Models a DMA controller's channels: port writes program address, count, page and mode, and fetch
 * then moves bytes from memory to a device. The 16-bit registers pass through 8-bit ports in
 * halves, with one flip-flop shared by all channels and by reads and writes, so a program clears
 * it before it starts a pair.
 */
#include "platform/dma.h"

namespace {
constexpr uint8_t TRANSFER_READ = 2;  // mode bits 2-3: memory to device
constexpr uint8_t MODE_AUTO_INIT = 0x10, MODE_DECREMENT = 0x20;
}  // namespace

// Replaces the half that the flip-flop selects, then toggles it: from 0, writing 0x34 and then
// 0x12 gives 0x0034 and then 0x1234.
uint16_t Dma::write_half(uint16_t old, uint8_t value) {
  const uint16_t v = high_byte_ ? uint16_t((old & 0x00FF) | (value << 8)) : uint16_t((old & 0xFF00) | value);
  high_byte_ = !high_byte_;
  return v;
}

// Returns how many bytes were delivered: 0 for a channel that is masked, finished or not set to
// memory-to-device, and fewer than `max` when a single transfer ends.
size_t Dma::fetch(int channel, uint8_t* out, size_t max) {
  if (channel < 0 || channel >= CHANNELS) return 0;
  Channel& c = channels_[size_t(channel)];
  if (c.masked || c.done || ((c.mode >> 2) & 3) != TRANSFER_READ) return 0;
  const uint32_t page = uint32_t(c.page) << 16;
  size_t n = 0;
  while (n < max) {
    // The page register reaches 16 MB; past the machine's memory nothing answers.
    const uint32_t linear = page | c.address;
    out[n++] = linear < ConventionalMemory::SIZE ? *memory_.at(linear) : 0xFF;
    // The address counter has 16 bits: it wraps inside the page, the page stays.
    c.address = uint16_t(c.mode & MODE_DECREMENT ? c.address - 1 : c.address + 1);
    // The test comes before the decrement, so a count of N moves N + 1 bytes: 0 moves one.
    if (c.count-- == 0) {  // the count passes zero: terminal count
      status_ |= uint8_t(1u << channel);
      // Auto-init reloads the base values and the loop goes on, so one call can run across the end
      // of the buffer.
      if (c.mode & MODE_AUTO_INIT) {
        c.address = c.base_address;
        c.count = c.base_count;
      } else {
        c.done = true;
        break;
      }
    }
  }
  return n;
}

uint8_t Dma::read_port(uint16_t port) {
  if (port < 8) {
    const Channel& c = channels_[port / 2];
    // Reads give the live counters, which fetch advances, not the programmed base values.
    const uint16_t v = port & 1 ? c.count : c.address;
    const uint8_t byte = high_byte_ ? uint8_t(v >> 8) : uint8_t(v);
    high_byte_ = !high_byte_;
    return byte;
  }
  if (port == 0x08) {
    const uint8_t s = status_;
    status_ = 0;  // reading the status clears its terminal-count bits
    return s;
  }
  for (int ch = 0; ch < CHANNELS; ++ch)
    if (port == PAGE_PORTS[ch]) return channels_[size_t(ch)].page;
  return 0xFF;
}

void Dma::write_port(uint16_t port, uint8_t value) {
  if (port < 8) {
    Channel& c = channels_[port / 2];
    // Each channel has two ports, address at the even one and count at the odd: port 5 is channel
    // 2's count.
    if (port & 1) {
      c.base_count = c.count = write_half(c.base_count, value);
    } else {
      c.base_address = c.address = write_half(c.base_address, value);
    }
    c.done = false;
    return;
  }
  switch (port) {
    case MASK_PORT:
      channels_[value & 3].masked = (value & 4) != 0;
      return;
    case MODE_PORT:
      channels_[value & 3].mode = value;
      channels_[value & 3].done = false;
      return;
    case FLIP_FLOP_PORT:
      high_byte_ = false;
      return;
    case 0x0D:  // master clear
      for (Channel& c : channels_) c = Channel{};
      high_byte_ = false;
      status_ = 0;
      return;
    case 0x0E:
      for (Channel& c : channels_) c.masked = false;
      return;
    case 0x0F:
      for (int ch = 0; ch < CHANNELS; ++ch) channels_[size_t(ch)].masked = (value >> ch) & 1;
      return;
    default:
      break;
  }
  for (int ch = 0; ch < CHANNELS; ++ch)
    if (port == PAGE_PORTS[ch]) channels_[size_t(ch)].page = value;
}
