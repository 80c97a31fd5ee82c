#include <cstring>

#include "support/primitives.h"

void copy_frame(FarPtr source, FarPtr destination) {
  // One block move of the whole frame; an interrupt that comes meanwhile is served
  // when it ends.
  disable();
  std::memcpy(far_bytes(destination), far_bytes(source), FRAME_BYTES);
  enable();
}
