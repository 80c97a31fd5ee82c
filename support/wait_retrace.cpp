#include "support/primitives.h"

void wait_retrace() {
  // Let a retrace in progress end, then wait for the next one to begin.
  while (inp(0x3DA) & 0x08) {
  }
  while (!(inp(0x3DA) & 0x08)) {
  }
}
