#include "sound/setup_sound.h"

// To come: read BLASTER (or ask for port, IRQ and DMA channel), reset the DSP and
// report the card; start-up takes nothing back from it.
void setup_sound() {}
