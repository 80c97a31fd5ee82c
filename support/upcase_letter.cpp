#include "support/primitives.h"

// Only a to z; bytes 80h and up are not letters of any case here.
uint8_t upcase_letter(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }
