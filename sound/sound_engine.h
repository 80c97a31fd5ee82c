// The Sound Blaster DMA playback engine: the DSP's ports, one 8-bit single-cycle DMA
// transfer per block, and the card's end-of-block interrupt. Output is 8-bit unsigned
// mono. The engine reads its port, IRQ and channel from sound_config at every use.
//
// No wait on the card is without end: a byte the DSP does not take within
// DSP_WRITE_LIMIT_TICKS of the BIOS timer is given up (dsp_write gives 0), and
// wait_block_done gives up a little after the block's own playing time, so a wrong
// port, IRQ or channel ends a playback instead of hanging it.
#pragma once

#include <cstdint>

#include "platform/pc.h"

constexpr uint32_t DSP_WRITE_LIMIT_TICKS = 2;  // 55 to 110 ms

uint16_t dsp_write(uint8_t value);  // 1 when the DSP took the byte
uint16_t dsp_reset();               // 1 when the DSP answered AAh
uint16_t speaker_on();
uint16_t speaker_off();
void program_dma(FarPtr buffer, uint16_t length);
// The time constant of a rate: 256 - 1,000,000 / rate, with the quotient kept between
// 1 and 256 so that every rate gives a byte the formula can express.
uint8_t time_constant_for(uint32_t rate);
// Starts one block of `length` samples (1 or more) at `rate` samples per second; 1 when
// the DSP took every byte, 0 for a rate of 0 or a card that does not answer.
uint16_t play_block(FarPtr buffer, uint16_t length, uint32_t rate);
// The BIOS ticks to wait for a block's interrupt: its playing time at the card's rate,
// rounded up, and two ticks more.
uint32_t block_wait_limit(uint16_t length, uint32_t rate);
// Waits until block_done is 1; 0 when `limit_ticks` passed first.
uint16_t wait_block_done(uint32_t limit_ticks);
void install_sound_isr();
void remove_sound_isr();
void sound_isr();
