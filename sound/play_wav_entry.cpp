#include "sound/play_wav_entry.h"

// To come with the Sound Blaster playback: the entry's samples until their end or a key.
void play_wav_entry(uint16_t) {}
