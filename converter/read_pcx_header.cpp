#include "converter/morlisk.h"
#include "formats/pcx.h"
#include "platform/crt.h"

bool read_pcx_header(CheckedFile& input) {
  // A file without room for the header and the palette block holds no picture; its
  // data would have a negative length.
  const int32_t length = checked_length(input);
  if (length < PCX_NON_DATA_BYTES) {
    crt_write("Interpreting File Header...");
    crt_write("File too short: ");
    write_number(length);
    crt_write(" bytes, where a 256-colour PCX has at least 897\n");
    return false;
  }
  PcxHeader header;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&header);
  for (uint16_t i = 0; i < PCX_HEADER_BYTES; ++i) bytes[i] = checked_read_byte(input);
  crt_write("Interpreting File Header...");
  if (header.manufacturer != 10) {
    crt_write("Not a ZSoft PCX File\n");
    return false;
  }
  if (header.bits_per_pixel != 8) {
    crt_write("PCX file header corrupted or incompatible...\n");
    return false;
  }
  // Three planes of 8 bits are a true-colour picture: its rows hold red, green and blue
  // in turn, no palette indices, and three times the bytes an LMP of its size holds.
  if (header.planes != 1) {
    write_number(header.planes);
    crt_write(" colour planes, where a 256-colour PCX has 1\n");
    return false;
  }
  // 16-bit arithmetic, then widened with its sign.
  pcx_picture.width = int16_t(uint16_t(uint16_t(header.xmax) - uint16_t(header.xmin) + 1));
  pcx_picture.height = int16_t(uint16_t(uint16_t(header.ymax) - uint16_t(header.ymin) + 1));
  // An LMP of no pixels, or of a negative size, is no picture a reader could use.
  if (pcx_picture.width < 1 || pcx_picture.height < 1) {
    crt_write("Picture size ");
    write_number(pcx_picture.width);
    crt_write(" x ");
    write_number(pcx_picture.height);
    crt_write(", where a picture has at least 1 x 1\n");
    return false;
  }
  return true;
}
