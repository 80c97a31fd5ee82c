#include <cstring>

#include "platform/pc.h"
#include "sound/setup_sound.h"
#include "sound/sound_config.h"
#include "support/primitives.h"

namespace {

// The position of the first character that upper-cases to `letter`, or -1. The three
// searches each start at the beginning, so the fields may come in any order.
long find_field(const char* value, size_t length, char letter) {
  for (size_t i = 0; i < length; ++i)
    if (upcase_letter(uint8_t(value[i])) == uint8_t(letter)) return long(i);
  return -1;
}

int digit(const char* value, long at) { return int(uint8_t(value[at])) - 48; }

// Whether the three characters after position `at` are there and none is a blank: a
// port field cut short, by the value's end or by the next field, is no port.
bool three_after(const char* value, size_t length, long at) {
  if (size_t(at) + 3 >= length) return false;
  for (long i = at + 1; i <= at + 3; ++i)
    if (value[i] == ' ' || value[i] == '\t') return false;
  return true;
}

}  // namespace

// A field that is missing, or a port with fewer than three characters after its A,
// keeps the value it had: the search never reads past the end of the value.
uint16_t read_blaster_variable() {
  const char* value = dos_getenv("BLASTER");
  if (!value) return 0;
  const size_t length = std::strlen(value);
  const long a = find_field(value, length, 'A');
  if (a >= 0 && three_after(value, length, a))
    sound_config.base_port = uint16_t(digit(value, a + 1) * 256 + digit(value, a + 2) * 16 + digit(value, a + 3));
  dos_printf("\n%c", 0);
  const long i = find_field(value, length, 'I');
  if (i >= 0 && size_t(i) + 1 < length) sound_config.irq = int16_t(digit(value, i + 1));  // one character: I10 is 1
  const long d = find_field(value, length, 'D');
  if (d >= 0 && size_t(d) + 1 < length) sound_config.dma_channel = int16_t(digit(value, d + 1));
  sound_config.enabled = 1;
  return 1;
}
