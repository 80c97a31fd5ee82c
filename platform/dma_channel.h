// A DMA channel as the device on it sees it: it asks for bytes and gets as many as the
// controller gives (none from a channel that is masked or has finished).
#pragma once

#include <cstddef>
#include <cstdint>

class DmaChannel {
 public:
  virtual size_t fetch(uint8_t* out, size_t max) = 0;

 protected:
  ~DmaChannel() = default;
};
