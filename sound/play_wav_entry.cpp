#include "sound/play_wav_entry.h"

#include <cstring>

#include "pack/pack_state.h"
#include "platform/pc.h"
#include "sound/sound_config.h"
#include "sound/sound_engine.h"
#include "sound/wav_header.h"

namespace {

uint16_t next_block(uint32_t left) { return uint16_t(left < PLAY_BLOCK_SIZE ? left : PLAY_BLOCK_SIZE); }

// A key that stopped the sound goes on to the browser, except Esc: pressed to silence
// the sound, it must not end the program too. The key is looked at where it waits
// (INT 16h function 11h) and only Esc is taken.
void take_stopping_escape() {
  REGS r{};
  r.h.ah = 0x11;
  int86(0x16, &r, &r);
  if (!(r.x.flags & FLAG_ZERO) && r.h.al == 0x1B) getch();
}

// Double buffering: while the card fetches play_buffer, the next block is read into
// read_buffer; at the block's interrupt it is copied over and started at once. Every
// wait on the card is bounded, so a card that does not answer or interrupt ends the
// playback (the DSP is then reset to stop whatever it was doing).
void play(const WavSound& sound, FarPtr play_buffer, FarPtr read_buffer) {
  // Full blocks, then a final block of what is left: 1 to 4096 samples.
  uint32_t full_blocks = sound.frames / PLAY_BLOCK_SIZE;
  uint16_t final_length = uint16_t(sound.frames % PLAY_BLOCK_SIZE);
  if (final_length == 0) {
    --full_blocks;
    final_length = PLAY_BLOCK_SIZE;
  }
  const int16_t handle = pack_state.handle;
  uint8_t* const reading = far_bytes(read_buffer);
  uint8_t* const playing = far_bytes(play_buffer);
  dos_lseek(handle, sound.data_pos, DOS_SEEK_SET);

  install_sound_isr();
  dsp_reset();  // its answer is not used: a card that does not answer fails below
  uint16_t ok = speaker_on();
  uint32_t left = sound.frames;
  uint32_t i = 1;
  block_done = 1;
  uint16_t length = next_block(left);
  read_samples(handle, reading, length, sound);
  left -= length;
  while (kbhit()) getch();

  const uint32_t limit = block_wait_limit(PLAY_BLOCK_SIZE, sound.rate);
  uint32_t started = bios_timer_ticks();
  // The loop's key test comes after its look at block_done, so that the first block
  // starts right after the keyboard was emptied; a key is still noticed while a
  // block plays.
  while (ok && i <= full_blocks) {
    if (block_done == 1) {
      block_done = 0;  // before play_block, so the interrupt of a short block is not lost
      std::memcpy(playing, reading, PLAY_BLOCK_SIZE);
      ok = play_block(play_buffer, PLAY_BLOCK_SIZE, sound.rate);
      started = bios_timer_ticks();
      length = next_block(left);
      read_samples(handle, reading, length, sound);
      left -= length;
      ++i;
    } else if (bios_timer_ticks() - started > limit) {
      ok = 0;  // the interrupt never came: another IRQ than the card's
    }
    if (kbhit()) break;
  }
  // The block that plays ends; then the final block, straight from read_buffer. After
  // a key that is the next block's start, as long as a final block.
  if (ok) ok = wait_block_done(limit);
  if (ok) {
    block_done = 0;
    ok = play_block(read_buffer, final_length, sound.rate);
  }
  if (ok) ok = wait_block_done(block_wait_limit(final_length, sound.rate));
  if (!ok) dsp_reset();
  speaker_off();
  remove_sound_isr();
}

}  // namespace

void play_wav_entry(uint16_t index) {
  const FarPtr play_buffer = dma_alloc(PLAY_BLOCK_SIZE);
  const FarPtr read_buffer = dma_alloc(PLAY_BLOCK_SIZE);
  WavSound sound;
  if (!is_null(play_buffer) && !is_null(read_buffer) && sound_config.enabled == 1 && index < pack_state.count &&
      read_wav_header(pack_state.handle, pack_state.entries[index].file_pos, pack_state.entries[index].file_len,
                      &sound) &&
      sound.frames > 0) {
    play(sound, play_buffer, read_buffer);
    take_stopping_escape();
  }
  if (!is_null(read_buffer)) farfree(read_buffer);
  if (!is_null(play_buffer)) farfree(play_buffer);
}
