// MORLISK: turns an 8-bit ZSoft PCX picture into an LMP graphic (32-bit width, 32-bit
// height, then the decoded palette indices) while a bar of 70 cells fills up. Its text
// goes to the host terminal's text device; its files go through the machine's DOS.
#pragma once

#include <cstdint>

constexpr int32_t PCX_DATA_START = 128;
// The header, the palette marker and the 768 palette bytes: the bytes that are no data.
constexpr int32_t PCX_NON_DATA_BYTES = 897;
constexpr uint16_t BAR_CELLS = 70;

// Exit statuses of the refusals, apart from the I/O error codes (2, 3, 5, 100, 101,
// 103) with which a failed file operation ends the run.
constexpr int STATUS_USAGE = 1;  // the arguments are missing: the syntax is shown
constexpr int STATUS_INPUT_NOT_FOUND = 10;
constexpr int STATUS_OUTPUT_IS_INPUT = 11;
constexpr int STATUS_HEADER_REFUSED = 12;

// The picture's size from the header, xmax - xmin + 1 and ymax - ymin + 1 in 16 bits.
struct PcxPicture {
  int32_t width;
  int32_t height;
};
extern PcxPicture pcx_picture;

// A file read or written one byte at a time (through a block buffer of its own). Any
// failing operation ends the program with a run-time error and its I/O error code.
struct CheckedFile {
  int16_t handle;
  bool writing;
  uint16_t position, filled;
  uint8_t buffer[4096];
};
void checked_open_read(CheckedFile& file, const char* path);
void checked_create(CheckedFile& file, const char* path);
uint8_t checked_read_byte(CheckedFile& file);
void checked_write_byte(CheckedFile& file, uint8_t value);
void checked_seek(CheckedFile& file, int32_t offset);
int32_t checked_length(CheckedFile& file);
void checked_close(CheckedFile& file);

// Prints the run-time error message and ends the program with `code` as exit status.
[[noreturn]] void run_time_error(int code, const char* what);

// Reads and tests the header; false (after its message) when it is refused.
bool read_pcx_header(CheckedFile& input);

// Quake's palette, 8-bit components; compiled in, made from needed/quake-palette.txt.
extern const uint8_t QUAKE_PALETTE[768];

// What each palette index of the picture becomes in the LMP. Indices into a palette
// that is not Quake's are mapped to the nearest of Quake's colours; a picture in Quake's
// palette, or a run with /R, keeps its indices (active false).
struct ColourMap {
  bool active;
  uint8_t index[256];
  bool mapped[256];  // the entry's colour is not Quake's own at that index
};
extern ColourMap colour_map;

// The picture's palette: the file's last 768 bytes, 8-bit red, green and blue.
void read_pcx_palette(CheckedFile& input, uint8_t palette[768]);
// The index of Quake's colour nearest to r, g, b (the least Euclidean distance in RGB;
// of colours as near, the lowest index).
uint8_t nearest_quake_colour(uint8_t r, uint8_t g, uint8_t b);
// Fills colour_map for `palette`.
void make_colour_map(const uint8_t palette[768]);

// Writes the LMP to `output_path` from the data of `input_path` through colour_map,
// with the bar.
void convert_pixels(const char* input_path, const char* output_path);
// Writes `n` in decimal at the cursor.
void write_number(int32_t n);

// The syntax, as shown when the arguments are missing.
void morlisk_usage();
// The syntax and the exit statuses, for --help.
void morlisk_help();
int morlisk_main(int argc, char** argv);
