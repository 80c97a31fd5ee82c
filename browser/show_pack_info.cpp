#include "browser/pack_info.h"
#include "dialog/text_screens.h"
#include "platform/cp437.h"
#include "platform/pc.h"

namespace {

// Every row after the top border starts on a new line with the left border; the
// figures after it are printed with literal formats so the compiler checks them.
void next_row() { cputs("\r\n│"_cp437); }

}  // namespace

// Printed into the browser's full-screen window, white on blue, in ZEB's font. The
// frame is open: a top and a left border only. Labels are right-aligned in 39 columns.
void show_pack_info() {
  const int32_t length = dos_filelength(pack_state.handle);
  const int32_t true_size = pack_true_size();
  // A signed 32-bit difference, negative when the file is shorter than its contents.
  const int32_t would_free = int32_t(uint32_t(length) - uint32_t(true_size));

  clrscr();
  cputs("┌"_cp437);
  for (int i = 0; i < 78; ++i) cputs("─"_cp437);
  cputs("┐"_cp437);  // the 80th column: the cursor wraps to the second row
  cputs("│"_cp437);
  next_row();
  cprintf(" %39s %s", "PackName:", pack_path);
  next_row();
  cprintf(" %39s %1.0f [ %1.0fk ]", "PackSize:", double(length), length / 1024.0);
  next_row();
  cprintf(" %39s %1.0f [ %1.0fk ]", "True Size:", double(true_size), true_size / 1024.0);
  next_row();
  cprintf(" %39s %1.0fk", "Rebuild would Free:", would_free / 1024.0);
  next_row();
  if (pack_state.access == PACK_READ_ONLY) cprintf(" %39s %s", "Access:", "Read-only (the file cannot be written)");
  if (pack_state.access == PACK_IN_USE) cprintf(" %39s %s", "Access:", "Read-only (another program edits it)");
  next_row();
  cprintf(" %39s %1.0f", "Number of Entries:", double(pack_state.count));
  next_row();
  cprintf(" %39s ", "Directory Position:");
  if (directory_at_end())
    cprintf("End of File (%1.0f)", double(pack_state.header.dir_offset));
  else
    cprintf("Not at End (%1.0f)", double(pack_state.header.dir_offset));
  next_row();
  next_row();
  cprintf(" %39s %1.0f", "Number of Sounds:", double(count_entries_of_type(ET_WAV)));
  next_row();
  cprintf(" %39s %1.0f", "Number of Graphics:", double(count_entries_of_type(ET_LMP)));
  next_row();
  cprintf(" %39s %1.0f", "Number of Demos:", double(count_entries_of_type(ET_DEM)));
  next_row();
  next_row();
  cprintf(" %39s %1.0f", "Number of Maps:", double(count_entries_of_type(ET_BSP)));
  next_row();
  cprintf(" %39s %1.0f", "Number of 3D Models:", double(count_entries_of_type(ET_MDL)));
  next_row();
  cprintf(" %39s %1.0f", "Number of Unknowns:", double(count_entries_of_type(ET_UNKNOWN)));
  next_row();
  next_row();
  cputs(" Press a key...");
  // The key only closes the page.
  discard_key();
}
