#include "sound/sound_config.h"
#include "sound/sound_engine.h"

namespace {
// The first controller's channel registers and the PC/AT page registers.
constexpr uint8_t DMA_ADDRESS_PORT[4] = {0x00, 0x02, 0x04, 0x06};
constexpr uint8_t DMA_COUNT_PORT[4] = {0x01, 0x03, 0x05, 0x07};
constexpr uint8_t DMA_PAGE_PORT[4] = {0x87, 0x83, 0x81, 0x82};
constexpr uint16_t DMA_MASK = 0x0A, DMA_MODE = 0x0B, DMA_FLIP_FLOP = 0x0C;
// Single transfer, address increment, no auto-initialisation, read (memory to card).
constexpr uint8_t DMA_MODE_SINGLE_READ = 0x48;
}  // namespace

// One transfer of `length` bytes; the block must lie inside one 64 KB page.
void program_dma(FarPtr buffer, uint16_t length) {
  const int16_t channel = sound_config.dma_channel;
  if (channel < 0 || channel > 3) return;  // a 16-bit channel: not served
  const uint32_t physical = linear_address(buffer);
  const uint8_t page = uint8_t(physical >> 16);
  const uint16_t address = uint16_t(physical);
  const uint16_t count = uint16_t(length - 1);
  // The flip-flop sequence must not be interleaved with other port accesses.
  disable();
  outp(DMA_MASK, uint8_t(0x04 + channel));
  outp(DMA_FLIP_FLOP, 0);
  outp(DMA_MODE, uint8_t(DMA_MODE_SINGLE_READ + channel));
  outp(DMA_ADDRESS_PORT[channel], uint8_t(address));
  outp(DMA_ADDRESS_PORT[channel], uint8_t(address >> 8));
  outp(DMA_PAGE_PORT[channel], page);
  outp(DMA_COUNT_PORT[channel], uint8_t(count));
  outp(DMA_COUNT_PORT[channel], uint8_t(count >> 8));
  outp(DMA_MASK, uint8_t(channel));
  enable();
}
