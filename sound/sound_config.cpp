/*
 * Holds the shared sound settings and block flag; the reset restores the member defaults and
 * clears the flag.
 */
#include "sound/sound_config.h"

SoundConfig sound_config;
SharedWord block_done;

void reset_sound_config() {
  sound_config = SoundConfig{};
  block_done = 0;
}
