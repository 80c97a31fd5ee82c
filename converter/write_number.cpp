/*
 * Writes the digits backwards from the buffer's end.
 */
#include "converter/morlisk.h"
#include "platform/crt.h"

void write_number(int32_t n) {
  char text[12];
  char* p = text + sizeof text;
  *--p = '\0';
  const bool negative = n < 0;
  // Unsigned negation keeps -2147483648 in range; it fills all 12 bytes.
  uint32_t v = negative ? 0u - uint32_t(n) : uint32_t(n);
  do {
    *--p = char('0' + v % 10);
    v /= 10;
  } while (v);
  if (negative) *--p = '-';
  crt_write(p);
}
