#include <cmath>

#include "converter/morlisk.h"
#include "platform/crt.h"

namespace {

void write_int32(CheckedFile& out, int32_t v) {
  for (int i = 0; i < 4; ++i) checked_write_byte(out, uint8_t(uint32_t(v) >> (8 * i)));
}

}  // namespace

void convert_pixels(const char* input_path, const char* output_path) {
  crt_write("Writing Raw Data File Please Wait...\n");
  crt_write("\n");
  const int bar_row = crt_wherey();
  crt_text_color(15);
  crt_write(" 0%  ");
  crt_text_background(1);
  for (uint16_t i = 0; i < BAR_CELLS; ++i) crt_write("\xB0");
  crt_text_background(0);
  crt_write(" 100%");
  crt_text_color(14);
  crt_gotoxy(6, bar_row);

  static CheckedFile input, output;
  checked_open_read(input, input_path);
  checked_seek(input, PCX_DATA_START);
  const int32_t total = checked_length(input) - PCX_NON_DATA_BYTES;
  // Bytes per cell, rounded half away from zero; under 35 bytes that would be 0, and
  // then every byte read gets a cell of its own.
  int32_t step = int32_t(std::round(double(total) / 100.0 / 7.0 * 10.0));
  if (step < 1) step = 1;

  checked_create(output, output_path);
  write_int32(output, pcx_picture.width);
  write_int32(output, pcx_picture.height);

  // The indices the picture uses, for the count of its colours that were mapped.
  static bool used[256];
  for (bool& u : used) u = false;
  auto put = [&](uint8_t index) {
    used[index] = true;
    checked_write_byte(output, colour_map.active ? colour_map.index[index] : index);
  };

  int32_t count = 0;
  auto take = [&]() {
    const uint8_t b = checked_read_byte(input);
    ++count;
    if (count % step == 0) crt_write("\xDB");
    return b;
  };
  // The data ends where the palette block starts; a run whose count byte is the last
  // data byte has no value inside the data and ends the decoding there.
  while (count < total) {
    const uint8_t b = take();
    if ((b & 0xC0) == 0xC0) {
      if (count >= total) break;
      const uint8_t v = take();
      for (int n = b & 0x3F; n > 0; --n) put(v);
    } else {
      put(b);
    }
  }
  crt_write("\n");
  crt_text_color(7);
  checked_close(output);
  checked_close(input);
  crt_write("Conversion Complete\n");
  if (colour_map.active) {
    int32_t mapped = 0;
    for (uint16_t i = 0; i < 256; ++i) mapped += used[i] && colour_map.mapped[i];
    crt_write("Palette differs from Quake's: ");
    write_number(mapped);
    crt_write(mapped == 1 ? " colour mapped to the nearest\n" : " colours mapped to the nearest\n");
  }
}
