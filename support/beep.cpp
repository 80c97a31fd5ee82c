/*
 * Sounds a tone and blocks the caller until its duration has passed.
 */
#include "support/primitives.h"

void beep(uint16_t frequency_hz, uint16_t duration_ms) {
  sound(frequency_hz);
  delay(duration_ms);
  nosound();
}
