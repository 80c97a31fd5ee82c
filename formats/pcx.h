// The 8-bit ZSoft PCX picture: its 128-byte header and the run-length row encoder that
// the LMP export and the logo builder write with. Nothing of the machine.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint16_t PCX_HEADER_BYTES = 128;
constexpr uint16_t PCX_PALETTE_BYTES = 768;
constexpr uint8_t PCX_PALETTE_MARKER = 0x0C;
// Header, the marker byte and the palette: what a file holds besides its image data.
constexpr uint16_t PCX_FRAME_BYTES = PCX_HEADER_BYTES + 1 + PCX_PALETTE_BYTES;  // 897

// Little-endian words at the offsets of the format.
struct __attribute__((packed)) PcxHeader {
  uint8_t manufacturer;  // 10
  uint8_t version;       // 5
  uint8_t encoding;      // 1: run-length
  uint8_t bits_per_pixel;
  int16_t xmin, ymin, xmax, ymax;
  uint16_t hdpi, vdpi;
  uint8_t colormap[48];
  uint8_t reserved;
  uint8_t planes;
  uint16_t bytes_per_line;
  uint16_t palette_info;
  uint16_t hscreen_size, vscreen_size;
  uint8_t filler[54];
};
static_assert(sizeof(PcxHeader) == PCX_HEADER_BYTES);
static_assert(offsetof(PcxHeader, xmax) == 8 && offsetof(PcxHeader, planes) == 65);
static_assert(offsetof(PcxHeader, bytes_per_line) == 66 && offsetof(PcxHeader, filler) == 74);

// The header of an 8-bit, one-plane, version-5 picture of width x height pixels
// (low 16 bits of each): Xmin and Ymin 1, Xmax and Ymax the full size, the resolution
// fields the picture's size, BytesPerLine the width.
PcxHeader make_pcx_header(uint16_t width, uint16_t height);

// Encodes one row of `width` pixels into `out`, which must hold 2 x width bytes (the
// most a row can take); gives the number of bytes written. Runs of 2 to 63 equal
// pixels become a count byte C0h + n and the value; a single pixel of 192 or more
// becomes C1h and the value; any other single pixel is itself. Runs end with the row.
uint16_t encode_pcx_row(const uint8_t* row, uint16_t width, uint8_t* out);
