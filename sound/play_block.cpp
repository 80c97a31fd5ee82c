#include "sound/sound_engine.h"

namespace {
constexpr uint8_t DSP_TIME_CONSTANT = 0x40, DSP_DMA_8BIT_SINGLE = 0x14;
constexpr uint64_t BIOS_TICK_NUMERATOR = 1'193'182, BIOS_TICK_DENOMINATOR_US = 65'536ull * 1'000'000;
}  // namespace

uint8_t time_constant_for(uint32_t rate) {
  uint32_t q = rate == 0 ? 256 : 1'000'000 / rate;
  if (q < 1) q = 1;      // rates above 1 MHz: the fastest the formula gives
  if (q > 256) q = 256;  // rates below 3,907 Hz: the slowest
  return uint8_t(256 - q);
}

// The time constant is sent before every block, also when the rate has not changed.
uint16_t play_block(FarPtr buffer, uint16_t length, uint32_t rate) {
  if (rate == 0 || length == 0) return 0;
  const uint8_t time_constant = time_constant_for(rate);
  program_dma(buffer, length);
  const uint16_t count = uint16_t(length - 1);
  return dsp_write(DSP_TIME_CONSTANT) && dsp_write(time_constant) && dsp_write(DSP_DMA_8BIT_SINGLE) &&
         dsp_write(uint8_t(count)) && dsp_write(uint8_t(count >> 8));
}

uint32_t block_wait_limit(uint16_t length, uint32_t rate) {
  const uint64_t block_us = uint64_t(length) * (256 - time_constant_for(rate));
  return uint32_t((block_us * BIOS_TICK_NUMERATOR + BIOS_TICK_DENOMINATOR_US - 1) / BIOS_TICK_DENOMINATOR_US) + 2;
}
