#include "editing/export_lmp_as_pcx.h"

#include <cstring>

#include "pack/pack_state.h"
#include "dialog/text_screens.h"
#include "editing/editing.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "support/resource_pack.h"
#include "formats/pcx.h"
#include "support/primitives.h"

namespace {

// The largest sizes the 16-bit header fields and the 4 x width row buffer can hold.
constexpr int32_t MAX_PCX_WIDTH = 16383;
constexpr int32_t MAX_PCX_HEIGHT = 32767;

// A refusal in the dialog; a fresh key dismisses it.
void refuse(const char* text) {
  cputs(text);
  cputs("\r\n\r\n Press a key");
  drain_keyboard();
  if (getch() == 0) getch();
}

}  // namespace

void export_lmp_as_pcx(uint16_t index) {
  // The colours come from the program's own palette, as 8-bit values.
  uint8_t palette[PCX_PALETTE_BYTES] = {};
  const bool have_palette = load_needed_file("needed\\zeb.pal", palette, sizeof palette) &&
                            needed_file_size("needed\\zeb.pal") >= int32_t(PCX_PALETTE_BYTES);
  for (uint16_t i = 0; i < PCX_PALETTE_BYTES; ++i) palette[i] = uint8_t(palette[i] * 4);

  const int16_t pack = pack_state.handle;
  const PackEntry& entry = pack_state.entries[index];
  int32_t width = 0, height = 0;
  // Only the entry's own bytes are its header: a shorter entry has none.
  const bool have_header = entry.file_len >= 8 && dos_lseek(pack, entry.file_pos, DOS_SEEK_SET) == entry.file_pos &&
                           dos_read(pack, &width, 4) == 4 && dos_read(pack, &height, 4) == 4;

  open_dialog();
  if (!have_header && entry.file_len >= 8) {
    refuse(" The graphic's data runs past the end of the pack, so no PCX was written.");
    return;
  }
  if (!have_header) {
    cprintf(" This graphic is %ld bytes long, too short for the 8 bytes of its header,\r\n"
            " so no PCX was written.",
            long(entry.file_len));
    refuse("");
    return;
  }
  // Without the palette the file's colours would be undefined; a size outside the
  // header's 16-bit fields would be written wrapped. Neither makes a file.
  if (!have_palette) {
    refuse(" The palette needed\\zeb.pal cannot be found, so no PCX was written.");
    return;
  }
  if (width < 1 || width > MAX_PCX_WIDTH || height < 0 || height > MAX_PCX_HEIGHT) {
    cprintf(" This graphic's header gives %ld x %ld pixels. A PCX is written for widths\r\n"
            " of 1 to %ld and heights of 0 to %ld only, so no file was written.",
            long(width), long(height), long(MAX_PCX_WIDTH), long(MAX_PCX_HEIGHT));
    refuse("");
    return;
  }
  // The rows must lie inside the entry; what follows it is other data or the directory.
  if (int64_t(width) * height > int64_t(entry.file_len) - 8) {
    cprintf(" This graphic's header gives %ld x %ld pixels, but the entry holds only %ld\r\n"
            " bytes of them, so no PCX was written.",
            long(width), long(height), long(entry.file_len - 8));
    refuse("");
    return;
  }
  const uint16_t w = uint16_t(width), h = uint16_t(height);
  const FarPtr row_block = farmalloc(w);
  const FarPtr encoded_block = farmalloc(uint32_t(4) * w);
  if (is_null(row_block) || is_null(encoded_block)) {
    if (!is_null(row_block)) farfree(row_block);
    if (!is_null(encoded_block)) farfree(encoded_block);
    refuse(" There is not enough memory for the row buffers, so no PCX was written.");
    return;
  }
  uint8_t* row = far_bytes(row_block);
  uint8_t* encoded = far_bytes(encoded_block);
  const PcxHeader header = make_pcx_header(w, h);

  cputs("  Enter the name of the target PCX file:\r\n");
  cputs("──:"_cp437);
  char name[256];
  std::memset(name, 0, sizeof name);
  if (!read_word(name)) {  // Esc: no file is written
    farfree(row_block);
    farfree(encoded_block);
    return;
  }
  // Creating the file would cut the pack to nothing before its rows are read.
  if (is_open_pack(name)) {
    farfree(row_block);
    farfree(encoded_block);
    cprintf("\r\n The file %s is the open pack itself, so no PCX was written.", name);
    refuse("");
    return;
  }

  const int16_t out = dos_creat(name);
  bool written = out >= 0, cut_short = false;
  if (written) {
    written = dos_write(out, &header, sizeof header) == int32_t(sizeof header);
    for (uint16_t y = 0; y < h && written; ++y) {
      // The pack may end inside the entry: a picture cut short is no picture.
      if (dos_read(pack, row, w) != w) {
        cut_short = true;
        written = false;
        break;
      }
      std::memset(encoded, 0, uint32_t(2) * w);
      const uint16_t o = encode_pcx_row(row, w, encoded);
      written = dos_write(out, encoded, o) == o;
    }
    const uint8_t marker = PCX_PALETTE_MARKER;
    written = written && dos_write(out, &marker, 1) == 1;
    written = written && dos_write(out, palette, sizeof palette) == int32_t(sizeof palette);
    // The close hands the last blocks to the disk; a full disk can show only there.
    if (dos_close(out) != 0) written = false;
  }
  farfree(row_block);
  farfree(encoded_block);
  if (out < 0) {
    cprintf("\r\n The file %s could not be created.", name);
    refuse("");
  } else if (cut_short) {
    dos_unlink(name);
    cprintf("\r\n The graphic's data runs past the end of the pack, so no PCX was written.");
    refuse("");
  } else if (!written) {
    // A picture cut short is no picture: the part written is removed again.
    dos_unlink(name);
    cprintf("\r\n Writing %s failed (is the disk full?), so no PCX was kept.", name);
    refuse("");
  }
}
