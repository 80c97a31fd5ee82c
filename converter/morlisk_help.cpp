/*
 * Prints the --help text; its numbers are literals that must follow the STATUS_ values in
 * morlisk.h and the codes in checked_file.cpp.
 */
#include "converter/morlisk.h"
#include "platform/crt.h"

void morlisk_help() {
  crt_write("  MORLISK [Input] [Output] [/R]\n\n");
  crt_write("Converts Input, an 8-bit single-plane PCX picture, to Output, an LMP graphic.\n");
  crt_write("A picture whose palette is not Quake's has each colour mapped to the nearest\n");
  crt_write("of Quake's colours (the least distance in RGB; of equals, the lowest index).\n");
  crt_write("  /R   keeps the picture's own palette indices\n\n");
  crt_write("Exit status:\n");
  crt_write("  0    the picture was converted\n");
  crt_write("  1    the input or the output is not named (the syntax is shown)\n");
  crt_write("  10   the input file is not found\n");
  crt_write("  11   the output file is the input file\n");
  crt_write("  12   the header is refused (not a ZSoft PCX, not 8 bits in one plane,\n");
  // The size is taken as signed 16 bits, so a width of 40000 reads as -25536 and is refused.
  crt_write("       shorter than 897 bytes, or a size below 1 x 1)\n");
  // Status 10 comes from morlisk_main's probe; 2 needs a later open to fail after that probe
  // worked.
  crt_write("  2    the input cannot be opened (\"Runtime error 2\")\n");
  crt_write("  3, 5 the output cannot be created (no such folder; protected)\n");
  crt_write("  100  a read fails or runs past the end of the input\n");
  crt_write("  101  a write fails\n");
  crt_write("  103  a close fails\n\n");
}
