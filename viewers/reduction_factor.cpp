/*
 * Finds the step at which both sides of a picture fit their room, and the length a side keeps at
 * that step, with divisions rounded up in 64 bits so the sums cannot overflow.
 */
#include "viewers/picture.h"

namespace {

// The smallest n with ceil(length / n) <= room.
int32_t factor_for(int32_t length, int32_t room) {
  if (length <= room) return 1;
  // For a room of 320, 640 gives 959 / 320 = 2 and 641 gives 960 / 320 = 3.
  return int32_t((int64_t(length) + room - 1) / room);
}

}  // namespace

int32_t reduction_factor(int32_t width, int32_t height, int32_t room_width, int32_t room_height) {
  const int32_t a = factor_for(width, room_width), b = factor_for(height, room_height);
  return a > b ? a : b;
}

int32_t reduced_length(int32_t length, int32_t n) {
  if (length <= 0 || n < 1) return 0;
  return int32_t((int64_t(length) + n - 1) / n);
}
