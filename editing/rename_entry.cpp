/*
 * Gives one entry a new name: the record changes in memory, replace_directory carries it to disk,
 * and if that reports the old directory still in force, the record and the length are put back.
 */
#include <cstring>

#include "pack/pack_state.h"
#include "dialog/text_screens.h"
#include "editing/editing.h"
#include "platform/cp437.h"
#include "platform/pc.h"

void rename_entry(uint16_t index) {
  PackState& p = pack_state;
  if (index >= p.count || !pack_may_change(1)) return;
  char answer[256];
  std::memset(answer, 0, sizeof answer);
  const PackEntry old = p.entries[index];
  open_dialog();
  cputs("  Enter new name for this entry: \r\n");
  cputs("──:"_cp437);
  if (!read_word(answer)) return;  // Esc: the entry keeps its name, nothing is written
  if (!name_fits(answer)) return;
  if (!pack_may_change(1)) return;  // the file as it is after the typing
  std::memset(p.entries[index].name, 0, ENTRY_NAME_BYTES);
  // Copies 55 bytes however short the answer is, which is why the buffer was zeroed; the 56th byte
  // stays NUL.
  std::memcpy(p.entries[index].name, answer, ENTRY_NAME_BYTES - 1);
  // replace_directory compares this with the header on disk to tell whether the old directory is
  // still listed.
  const int32_t old_dir_length = p.header.dir_length;
  p.header.dir_length = int32_t(p.count * sizeof(PackEntry));
  const uint16_t written = replace_directory(old_dir_length);
  remember_pack_length();
  if (written == DIRECTORY_MOVED) {
    report_failure("Could not write the directory back into its place in", pack_path,
                   "The entry was renamed; the directory now lies at the end of the file.");
  } else if (written == DIRECTORY_OLD) {
    p.entries[index] = old;
    p.header.dir_length = old_dir_length;
    report_failure("Could not write the directory of", pack_path, "The entry keeps its old name; the pack is as it was.");
  }
  // The type depends on the name's extension.
  classify_entries();
}
