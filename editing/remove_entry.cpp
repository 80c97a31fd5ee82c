/*
 * Takes one entry out of the pack's directory, first in memory and then on disk through
 * replace_directory, whose result decides whether the removal stands or is undone. The entry's
 * data bytes stay in the file.
 */
#include <cstring>

#include "pack/pack_state.h"
#include "dialog/text_screens.h"
#include "editing/editing.h"
#include "platform/pc.h"

void remove_entry(uint16_t index) {
  PackState& p = pack_state;
  if (!pack_may_change(1)) return;
  open_dialog();
  // With the directory elsewhere, replace_directory writes nothing yet returns DIRECTORY_NEW, so
  // the removal would seem to have succeeded.
  if (!directory_at_end()) {
    cputs("\r\n  In order to remove a file the directory must be at the end.");
    cputs("\r\n  Please rebuild the pack to rectify this problem and then try");
    cputs("\r\n  again...\r\n\r\n   Press a key");
    discard_key();
    return;
  }
  char shown[ENTRY_NAME_BYTES + 1] = {};
  std::memcpy(shown, p.entries[index].name, entry_name_length(p.entries[index]));
  cprintf("  This will remove file '%s'\r\n  Okay? [y/n]\r\n", shown);
  if (wait_yes_no() != 'Y') return;
  // If the pack changed meanwhile, this reads the list again and returns 0, so index is not
  // applied to the new list.
  if (!pack_may_change(1)) return;  // the file as it is after the answer

  const PackEntry removed = p.entries[index];
  const EntryType removed_type = p.types[index];
  // The header gives 64 bytes a record whatever length the old one gave.
  const int32_t old_dir_length = p.header.dir_length;
  // Set before replace_directory, which puts this length in the header: 3 entries become 2, so 128
  // bytes.
  p.header.dir_length = int32_t((p.count - 1) * sizeof(PackEntry));
  for (uint16_t i = index; i + 1 < p.count; ++i) {
    p.entries[i] = p.entries[i + 1];
    p.types[i] = p.types[i + 1];
  }
  --p.count;
  const uint16_t written = replace_directory(old_dir_length);
  remember_pack_length();
  if (written == DIRECTORY_NEW) return;
  if (written == DIRECTORY_MOVED) {
    report_failure("Could not write the directory back into its place in", pack_path,
                   "The entry was removed; the directory now lies at the end of the file.");
    return;
  }

  // Nothing reached the disk: the entry back in its place in memory too.
  for (uint16_t i = p.count; i > index; --i) {
    // Runs from the top down, so each record is copied before it is overwritten.
    p.entries[i] = p.entries[i - 1];
    p.types[i] = p.types[i - 1];
  }
  p.entries[index] = removed;
  p.types[index] = removed_type;
  ++p.count;
  p.header.dir_length = old_dir_length;
  report_failure("Could not write the directory of", pack_path, "The entry was kept; the pack is as it was.");
}
