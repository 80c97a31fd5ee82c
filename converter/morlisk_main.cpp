#include "converter/morlisk.h"
#include "formats/pcx.h"
#include "platform/crt.h"
#include "platform/pc.h"

PcxPicture pcx_picture;

void morlisk_usage() {
  crt_write("Syntax is as follows:\n\n");
  crt_write("  MORLISK [Input] [Ouput]\n\n");
  crt_write("Where Input is the PCX File, and Output is a something .LMP\n\n");
  crt_write("Please reload and try again!\n\n");
}

int morlisk_main(int argc, char** argv) {
  crt_hide_cursor();
  crt_write("MORLISK 2.0 \xC4\xC4 8-bit PCX picture to LMP graphic converter\n");
  crt_write("Checking Params...\n");
  // /R, anywhere among the arguments, keeps the picture's own indices; the others name
  // the input and the output, in that order (any more are not looked at).
  bool raw = false;
  const char* names[2] = {nullptr, nullptr};
  int named = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (a[0] == '/' && (a[1] == 'R' || a[1] == 'r') && a[2] == '\0')
      raw = true;
    else if (named < 2)
      names[named++] = a;
  }
  if (named < 2) {
    morlisk_usage();
    crt_show_cursor();
    return STATUS_USAGE;
  }
  const char* input_path = names[0];
  const char* output_path = names[1];
  // A name that does not open for reading (an empty one included) is missing.
  const int16_t probe = input_path[0] ? dos_open(input_path, DOS_READ) : int16_t(-1);
  if (probe < 0) {
    crt_write("Input File \"");
    crt_write(input_path);
    crt_write("\" not Found...\n\n");
    crt_show_cursor();
    return STATUS_INPUT_NOT_FOUND;
  }
  // Creating the output would cut the input to nothing: the same file under another
  // name (case, a symbolic or a hard link) is refused before anything is created.
  const int same = dos_same_file(output_path, probe);
  dos_close(probe);
  if (same) {
    crt_write("Output File \"");
    crt_write(output_path);
    crt_write("\" is the Input File...\n\n");
    crt_show_cursor();
    return STATUS_OUTPUT_IS_INPUT;
  }

  crt_write("Initiating Conversion...");
  static CheckedFile input;
  checked_open_read(input, input_path);
  crt_write("Done!\n");
  if (!read_pcx_header(input)) {
    crt_write("Header Problem...Corrupted\n");
    checked_close(input);
    crt_show_cursor();
    return STATUS_HEADER_REFUSED;
  }
  // A picture in another palette has its colours mapped onto Quake's.
  colour_map.active = false;
  if (!raw) {
    uint8_t palette[PCX_PALETTE_BYTES];
    read_pcx_palette(input, palette);
    make_colour_map(palette);
  }
  convert_pixels(input_path, output_path);
  checked_close(input);
  crt_write("\n");
  crt_show_cursor();
  return 0;
}
