/*
 * Turns port writes into DSP commands, plays 8-bit DMA blocks into the mixer and raises an
 * interrupt at the end of each completed one. Samples are fetched late, when mixing or the block's
 * end needs them. Sound already due is rendered before a reset, speaker switch or new block
 * changes the state that mix reads. Between blocks the last level is held.
 */
#include "platform/sound_blaster.h"

#include <algorithm>

namespace {
// Unsigned samples centre on 128: 128 gives 0, 0 gives -32768 and 255 gives 32512.
int32_t level(uint8_t sample) { return (int32_t(sample) - 128) * 256; }
}  // namespace

SoundBlaster::SoundBlaster(Jumpers jumpers, Clock& clock, DmaChannel& dma, IrqLine& irq, AudioOut& audio)
    : jumpers_(jumpers), clock_(clock), dma_(dma), irq_(irq), audio_(audio) {
  audio_.add_source([this](uint64_t first, size_t count, int32_t* out) { mix(first, count, out); });
}

SoundBlaster::~SoundBlaster() = default;

uint8_t SoundBlaster::read_port(uint16_t port) {
  const Ticks now = clock_.now();
  switch (uint16_t(port - jumpers_.base)) {
    case READ_DATA:
      if (answer_waiting(now)) answer_pending_ = false;  // the byte is taken
      return data_;
    case WRITE:
      return now < busy_until_ ? 0xFF : 0x7F;
    case READ_STATUS:
      // Acknowledges the 8-bit DMA interrupt: the line goes down again.
      irq_.lower();
      return answer_waiting(now) ? 0xFF : 0x7F;
    default:
      return 0xFF;
  }
}

Ticks SoundBlaster::stable_until(uint16_t port, Ticks now) const {
  switch (uint16_t(port - jumpers_.base)) {
    // A poller sleeps until the value it saw can change; a value that has just changed
    // is read at once.
    case WRITE:
      return now < busy_until_ ? busy_until_ : 0;
    case READ_STATUS:
      if (!answer_pending_) return NEVER;  // only a reset brings a byte
      return now < answer_at_ ? answer_at_ : 0;
    default:
      return NEVER;
  }
}

void SoundBlaster::write_port(uint16_t port, uint8_t value) {
  const Ticks now = clock_.now();
  const uint16_t reg = uint16_t(port - jumpers_.base);
  if (reg == RESET) {
    // Reset acts on the falling edge: a 1 only arms it, and a 0 without an earlier 1 does nothing.
    if (value & 1) {
      reset_high_ = true;
    } else if (reset_high_) {
      reset_high_ = false;
      audio_.render_until(now);
      stop_block();
      // Must follow stop_block, which sets the held level from the last sample fetched.
      held_ = 0;  // the DAC back at its middle: silence
      speaker_ = false;
      awaited_ = 0;
      irq_.lower();
      answer_pending_ = true;
      answer_at_ = now + RESET_ANSWER_TICKS;
      data_ = RESET_ANSWER;
    }
    return;
  }
  if (reg != WRITE) return;
  busy_until_ = now + BUSY_TICKS;
  command_byte(now, value);
}

void SoundBlaster::command_byte(Ticks now, uint8_t value) {
  // While operands are awaited a byte is data, even if its value equals a command code.
  if (awaited_ > 0) {
    --awaited_;
    if (command_ == 0x40) {
      time_constant_ = value;
    } else if (command_ == 0x14) {
      // The length comes low byte first and is one less than the sample count: FFh then 07h gives
      // 7FFh + 1 = 2048 samples.
      if (awaited_ == 1) low_byte_ = value;
      else start_block(now, uint32_t(low_byte_ | (value << 8)) + 1);
    }
    return;
  }
  command_ = value;
  switch (value) {
    case 0x40:
      awaited_ = 1;
      break;
    case 0x14:
      awaited_ = 2;
      break;
    case 0xD1:
    case 0xD3:
      audio_.render_until(now);
      speaker_ = value == 0xD1;
      break;
    default:
      break;  // taken and ignored
  }
}

void SoundBlaster::stop_block() {
  if (end_scheduled_) clock_.cancel(end_event_);
  end_scheduled_ = false;
  if (active_ && !samples_.empty()) held_ = level(samples_.back());
  active_ = false;
  stalled_ = false;
  samples_.clear();
}

void SoundBlaster::start_block(Ticks now, uint32_t samples) {
  audio_.render_until(now);
  stop_block();
  active_ = true;
  block_start_ = now;
  // A time constant of 156 gives 100 us, or 10,000 samples a second. The period is at least 1 us,
  // so dividing by it is defined.
  period_ = Ticks(256 - time_constant_) * TICKS_PER_US;
  block_samples_ = samples;
  samples_.reserve(samples);
  end_event_ = clock_.schedule(now + Ticks(samples) * period_, [this](Ticks deadline) { block_end(deadline); });
  end_scheduled_ = true;
}

void SoundBlaster::fetch_due(Ticks t) {
  if (!active_ || stalled_ || t < block_start_) return;
  // The first sample is due at the start itself, hence the + 1: 250 us into a block with a 100 us
  // period, three are due. The cap stops the fetch from running past the block at its deadline.
  const uint64_t due = std::min<uint64_t>(block_samples_, (t - block_start_) / period_ + 1);
  if (due <= samples_.size()) return;
  const size_t want = size_t(due - samples_.size());
  const size_t had = samples_.size();
  samples_.resize(had + want);
  const size_t got = dma_.fetch(samples_.data() + had, want);
  samples_.resize(had + got);
  // The DSP asks for a byte and nobody gives it: it waits, silent, without end.
  if (got < want) stalled_ = true;
}

void SoundBlaster::block_end(Ticks deadline) {
  end_scheduled_ = false;
  // Rendering comes before stop_block empties the samples that mix still needs.
  audio_.render_until(deadline);
  fetch_due(deadline);
  // A stalled block stays active, holding its last level until a reset or a new block replaces it.
  if (stalled_ || samples_.size() < block_samples_) return;  // no interrupt from a stalled DSP
  ++blocks_played_;
  samples_played_ += block_samples_;
  stop_block();
  irq_.raise();
}

int32_t SoundBlaster::level_at(Ticks t) const {
  if (!active_ || t < block_start_) return held_;
  const uint64_t k = (t - block_start_) / period_;
  if (k < samples_.size()) return level(samples_[size_t(k)]);
  // Beyond the fetched samples the last one is repeated, or the level from before the block if
  // none arrived.
  return samples_.empty() ? held_ : level(samples_.back());
}

void SoundBlaster::mix(uint64_t first, size_t count, int32_t* out) {
  // With the speaker off nothing is fetched here, but block_end still draws the whole block, so
  // the interrupt comes on time.
  if (!speaker_ || count == 0) return;
  fetch_due(AudioOut::sample_time(first + count - 1));
  for (size_t i = 0; i < count; ++i) out[i] += level_at(AudioOut::sample_time(first + i));
}
