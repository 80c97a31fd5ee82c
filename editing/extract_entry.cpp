#include <cstring>

#include "pack/pack_state.h"
#include "dialog/text_screens.h"
#include "editing/editing.h"
#include "editing/export_lmp_as_pcx.h"
#include "platform/pc.h"

namespace {

void finish(uint16_t batch) {
  if (!batch) {
    cputs("\r\n  Press a key...");
    discard_key();
  }
  window(1, 1, 80, 25);
  textcolor(15);
  textbackground(1);
}

// A line of its own below the progress line, for what went wrong.
void problem_line(const char* text, const char* name) {
  gotoxy(1, 4);
  clreol();
  cputs(text);
  cputs(name);
}

}  // namespace

uint16_t extract_entry_checked(uint16_t index, uint16_t batch, uint16_t full_path) {
  const PackState& p = pack_state;
  const PackEntry& e = p.entries[index];
  if (!batch) {
    open_dialog();
    clrscr();
    if (p.types[index] == ET_LMP) {
      cputs(" This is a graphics file. Do you want to extract it to a PCX? [y/n]");
      if (wait_yes_no() == 'Y') {
        export_lmp_as_pcx(index);
        return EXTRACT_DONE;
      }
    }
  }

  // The output name: under the entry's directories only below the base directory of
  // extract all; otherwise a plain file name in the current directory, never a path.
  char name[256];
  std::memset(name, 0, sizeof name);
  char shown[ENTRY_NAME_BYTES + 1] = {};
  shown_entry_name(index, shown);
  if (entry_name_has_control(index)) {
    gotoxy(1, 3);
    clreol();
    cputs("  Not written, the name holds control characters:\r\n  ");
    cputs(shown);
    finish(batch);
    return EXTRACT_REFUSED;
  }
  bool usable = true;
  if (full_path) {
    usable = !entry_path_escapes(index);
    backslash_path(index, name);
    if (name[0] == '\0') usable = false;
  } else if (!entry_names_directory(index)) {
    usable = flat_output_name(index, name) != 0;
  }
  if (!usable) {
    gotoxy(1, 3);
    clreol();
    cputs(full_path ? "  Skipped, the name leads outside the base directory:\r\n  "
                    : "  The name gives no file name to write, so nothing was written:\r\n  ");
    cputs(shown);
    finish(batch);
    return EXTRACT_SKIPPED;
  }
  // A name ending in a separator names a directory: DOS creates no file of it.
  if (entry_names_directory(index)) {
    problem_line("  Could not create the file ", shown);
    cputs("\r\n  Nothing was written: the name ends in a directory separator.");
    finish(batch);
    return EXTRACT_REFUSED;
  }
  // Creating the file would cut the pack to nothing before its data is read.
  if (is_open_pack(name)) {
    problem_line("  Could not create the file ", name);
    cputs("\r\n  Nothing was written: that file is the open pack itself.");
    finish(batch);
    return EXTRACT_REFUSED;
  }

  // The name comes from the pack: no link below the folder written into may take the
  // file elsewhere. A name that cannot be made a file costs only its own entry.
  const int16_t out = dos_creat_nolink(name);
  if (out < 0) {
    const bool link = dos_extended_error() == DOS_ERROR_LINK;
    problem_line("  Could not create the file ", name);
    cputs(link ? "\r\n  Nothing was written: a symbolic link stands in its path." : "\r\n  Nothing was written.");
    finish(batch);
    return link ? EXTRACT_LINKED : EXTRACT_REFUSED;
  }
  const int32_t length = e.file_len;
  CopyResult r{COPY_SHORT_READ, 0};
  if (dos_lseek(p.handle, e.file_pos, DOS_SEEK_SET) == e.file_pos) r = copy_blocks(p.handle, out, length, 3);
  const bool flushed = dos_close(out) == 0;

  if (r.failure == COPY_WRITE_FAILED || !flushed) {
    dos_unlink(name);  // a cut-off file would pass for the entry
    problem_line("  Could not write the file ", name);
    cputs("\r\n  The disk may be full; the unfinished file was deleted.");
    finish(batch);
    return EXTRACT_FAILED;
  }
  gotoxy(1, 3);
  clreol();
  if (r.failure == COPY_SHORT_READ) {
    // A damaged or truncated pack: what there was is in the file, and the line says so.
    cprintf("  Only %1.0f of %1.0f bytes could be read:\r\n  the entry's data runs past the end of the pack.",
            double(r.copied), double(length));
    finish(batch);
    return EXTRACT_SHORT;
  }
  cprintf("  Finished... %1.0f bytes copied", double(length));
  finish(batch);
  return EXTRACT_DONE;
}

void extract_entry(uint16_t index, uint16_t batch, uint16_t full_path) {
  extract_entry_checked(index, batch, full_path);
}
