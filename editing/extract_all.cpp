#include <cstring>

#include "pack/pack_state.h"
#include "dialog/text_screens.h"
#include "editing/editing.h"
#include "platform/cp437.h"
#include "platform/pc.h"

namespace {

void full_screen_window() {
  window(1, 1, 80, 25);
  textcolor(15);
  textbackground(1);
}

// Per entry: the first entry of its name but for case (engines serve the first of equal
// names, so that one is the file written), and the first of its directories as spelt.
uint16_t first_named[MAX_ENTRIES], first_in_folder[MAX_ENTRIES];
// The entries whose directory chains were walked.
uint8_t folder_walked[MAX_ENTRIES];

// Makes `directory` current again where an entry's extraction left another current.
void back_to(const char* directory) {
  char now[260];
  current_directory(now);
  if (std::strcmp(now, directory) != 0) dos_chdir(directory);
}

}  // namespace

void extract_all() {
  const PackState& p = pack_state;
  open_dialog();
  if (free_disk_space() <= pack_true_size()) {
    cputs("\r\n\r\n  Sorry not enough space was found on the current drive to write");
    cputs("\r\n  the entire pack file. You should free up some more space and try");
    cputs("\r\n  again.\n\n   Press a key");
    discard_key();
    return;
  }

  char start[260], base[260], answer[256];
  current_directory(start);
  std::memcpy(base, start, sizeof base);

  uint16_t skipped = 0, short_entries = 0, refused = 0, linked = 0, repeated = 0;
  bool failed = false;
  cputs("\r\n Are you sure you want to proceed? [y/n]");
  bool proceed = wait_yes_no() == 'Y';
  if (proceed) {
    cputs(" Yeah!\r\n\r\n");
    for (;;) {
      std::memset(answer, 0, sizeof answer);
      cputs(" Enter the base directory for the tree structure ('.' for current):\r\n");
      cputs("─:"_cp437);
      if (!read_word(answer)) {  // Esc ends as the answer N does
        proceed = false;
        break;
      }
      if (std::strcmp(answer, ".") == 0) std::memcpy(answer, start, std::strlen(start) + 1);
      if (directory_exists(answer)) break;
    }
  }
  if (proceed) {
    dos_chdir(answer);
    // Kept in full form: a relative answer would name another directory from below it.
    current_directory(base);

    cputs("\r\n Do you want to extract with full path? [y/n]");
    const uint16_t full_path = wait_yes_no() == 'Y' ? 1 : 0;
    first_of_equal_names(WHOLE_NAME_ANY_CASE, first_named);
    if (full_path) {
      cputs("\r\n\r\n  Constructing directory tree...");
      // Each chain once: entries whose directories are spelt alike share it.
      first_of_equal_names(DIRECTORIES_AS_SPELT, first_in_folder);
      std::memset(folder_walked, 0, sizeof folder_walked);
      for (uint16_t i = 0; i < p.count; ++i) {
        if (entry_path_escapes(i) || entry_name_has_control(i) || folder_walked[first_in_folder[i]]) continue;
        make_entry_directories(i);
        folder_walked[first_in_folder[i]] = 1;
      }
    }
    for (uint16_t i = 0; i < p.count && !failed; ++i) {
      if (first_named[i] != i) {
        ++repeated;
        continue;
      }
      open_dialog();
      gotoxy(1, 2);
      cprintf(full_path ? "  File %d of %d" : "  File %d of %d\r\n", i, p.count);
      const uint16_t result = extract_entry_checked(i, 1, full_path);
      if (result == EXTRACT_SKIPPED) ++skipped;
      if (result == EXTRACT_SHORT) ++short_entries;
      if (result == EXTRACT_REFUSED) ++refused;
      if (result == EXTRACT_LINKED) ++linked;
      if (result == EXTRACT_FAILED) failed = true;
      if (full_path) back_to(base);
    }
  }

  dos_chdir(start);
  if (failed) {
    // Below the lines of extract_entry, which say which file and what failed; it left
    // the whole screen as the window.
    window(2, 17, 79, 24);
    gotoxy(1, 6);
    cputs("  Extraction stopped; the files before it were written.\r\n\r\n  Press a key...");
    discard_waiting_keys();
    discard_key();
    full_screen_window();
    return;
  }
  open_dialog();
  cputs("\r\n\r\n  Phew! Finished extracting. Press a key...");
  if (skipped > 0) cprintf("\r\n  %d entries skipped: their names lead outside the base directory.", skipped);
  if (refused > 0) cprintf("\r\n  %d entries not written: no file may be created under their names.", refused);
  if (linked > 0) cprintf("\r\n  %d entries not written: a symbolic link stands in their path.", linked);
  if (repeated > 0) cprintf("\r\n  %d entries skipped: an earlier entry has the same name.", repeated);
  if (short_entries > 0) cprintf("\r\n  %d entries cut short: their data runs past the end of the pack.", short_entries);
  discard_key();
  full_screen_window();
}
