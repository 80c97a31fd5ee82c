// The Sound Blaster's digital sound processor (DSP) at a base port, an IRQ line and an
// 8-bit DMA channel that are settings of the machine. Ports: base+6 reset (write 1,
// then 0), base+A read data, base+C write-buffer status (read, bit 7 busy) and command
// or data (write), base+E read-buffer status (bit 7: a byte waits at base+A; the read
// acknowledges the DSP's interrupt).
// Commands: 40h time constant, 14h 8-bit single-cycle DMA output (length - 1, low then
// high), D1h/D3h speaker on/off; any other is taken and ignored. A block plays at
// 1,000,000 / (256 - time constant) samples per second of machine time; its samples
// come through the DMA channel as they are due and go to the machine's audio output
// (silent with the speaker off). At its end the DSP raises its IRQ. A channel that
// gives no bytes stalls the DSP: no sound and no interrupt, as on the card.
// The card gets its clock, its DMA channel, its interrupt line and the audio output
// from whoever builds it; the machine wires them and attaches the ports.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio_out.h"
#include "platform/clock.h"
#include "platform/dma_channel.h"
#include "platform/irq_line.h"
#include "platform/port_bus.h"
#include "platform/scheduler.h"

class SoundBlaster : public PortDevice {
 public:
  static constexpr Ticks RESET_ANSWER_TICKS = 5 * TICKS_PER_US;  // reset end to AAh
  static constexpr Ticks BUSY_TICKS = 3 * TICKS_PER_US;          // after each byte written
  static constexpr uint8_t RESET_ANSWER = 0xAA;
  // The registers, as offsets from the base port.
  static constexpr uint16_t RESET = 0x6, READ_DATA = 0xA, WRITE = 0xC, READ_STATUS = 0xE;
  static constexpr uint16_t REGISTERS[] = {RESET, READ_DATA, WRITE, READ_STATUS};
  // The card's jumpers: where its wires go, as the BLASTER variable tells a program.
  struct Jumpers {
    uint16_t base = 0x220;
    int irq = 5;
    int dma_channel = 1;
  };

  SoundBlaster(Jumpers jumpers, Clock& clock, DmaChannel& dma, IrqLine& irq, AudioOut& audio);
  ~SoundBlaster() override;

  uint16_t base() const { return jumpers_.base; }
  int irq() const { return jumpers_.irq; }
  int dma_channel() const { return jumpers_.dma_channel; }
  bool speaker() const { return speaker_; }
  uint8_t time_constant() const { return time_constant_; }
  bool playing() const { return active_; }
  // Blocks played to their end since the machine started.
  uint64_t blocks_played() const { return blocks_played_; }
  // When the block in play ends (its interrupt's moment); 0 while none plays.
  Ticks block_end() const { return end_scheduled_ ? end_event_.first : 0; }
  uint64_t samples_played() const { return samples_played_; }

  uint8_t read_port(uint16_t port) override;
  void write_port(uint16_t port, uint8_t value) override;
  Ticks stable_until(uint16_t port, Ticks now) const override;

 private:
  void command_byte(Ticks now, uint8_t value);
  void start_block(Ticks now, uint32_t samples);
  void stop_block();
  void block_end(Ticks deadline);
  void fetch_due(Ticks t);  // the samples due by time t, through the DMA channel
  int32_t level_at(Ticks t) const;
  void mix(uint64_t first, size_t count, int32_t* out);
  bool answer_waiting(Ticks now) const { return answer_pending_ && now >= answer_at_; }

  Jumpers jumpers_;
  Clock& clock_;
  DmaChannel& dma_;
  IrqLine& irq_;
  AudioOut& audio_;

  bool reset_high_ = false;
  bool answer_pending_ = false;
  Ticks answer_at_ = 0;
  uint8_t data_ = 0xFF;
  Ticks busy_until_ = 0;

  uint8_t command_ = 0;  // the command whose data bytes are awaited
  int awaited_ = 0;
  uint8_t low_byte_ = 0;
  uint8_t time_constant_ = 0;
  bool speaker_ = false;

  bool active_ = false;  // a block started and not ended (it may be stalled)
  Ticks block_start_ = 0, period_ = 0;
  uint32_t block_samples_ = 0;
  std::vector<uint8_t> samples_;  // fetched so far
  bool stalled_ = false;
  int32_t held_ = 0;  // the DAC's level before the current block, and after a block
  Scheduler::EventId end_event_{};
  bool end_scheduled_ = false;
  uint64_t blocks_played_ = 0, samples_played_ = 0;
};
