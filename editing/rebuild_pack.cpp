#include <cstring>

#include "pack/pack_state.h"
#include "dialog/text_screens.h"
#include "editing/editing.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "support/resource_pack.h"

namespace {

// Beside the target, so that the finished file can be renamed over it in one step.
uint16_t temporary_name(const char* target, char* out, size_t capacity) {
  dos_sprintf(out, capacity, "%s.$$$", target);
  return directory_exists(out) ? 0 : 1;
}

// Made afresh, never through a link of its name: a file left under the name by an
// interrupted rebuild is removed first, a link is not (the create then fails).
int16_t create_temporary(const char* temp) {
  const int16_t out = dos_creat_new(temp);
  if (out >= 0 || dos_extended_error() != DOS_ERROR_FILE_EXISTS || dos_unlink(temp) != 0) return out;
  return dos_creat_new(temp);
}

}  // namespace

// The new pack is written under a temporary name and renamed over the target only when
// it is complete and flushed, so an interrupted or failed rebuild never leaves half a
// pack under the target's name, and the target may be the open pack itself. PackState
// moves to the new file only after that.
void rebuild_pack() {
  PackState& p = pack_state;
  if (!pack_may_change(0)) return;
  open_dialog();
  discard_waiting_keys();
  const int32_t true_size = pack_true_size();
  if (free_disk_space() <= true_size) {
    cputs("  You don't have enough space on the current drive to rebuild this pack\r\n");
    cputs("  Please make some more room and try again...\r\n\r\n");
    cputs("    Press a key");
    discard_waiting_keys();
    discard_key();
    return;
  }
  if (directory_at_end() && true_size == dos_filelength(p.handle)) {
    cputs("  Rebuilding the pack file at this point would yield no advatage.\r\n");
    cputs("  Do you still want to rebuild it? [y/n]");
    if (wait_yes_no() == 'N') return;
  }
  char target[256];
  std::memset(target, 0, sizeof target);
  cputs("  Enter the new filename for this pack file:\r\n");
  cputs("  ─:"_cp437);
  if (!read_word(target)) return;  // Esc, as the answer N
  // Onto the pack itself only where the pack may be written.
  const uint16_t onto_pack = is_open_pack(target);
  if (onto_pack && !pack_may_change(1)) return;
  if (file_exists(target)) {
    cputs("\r\n  This file already exists. Are you sure you want to continue? [y/n]");
    if (wait_yes_no() == 'N') return;
    // DOS creates no file over a read-only one: the rename over it must not either;
    // nor over a pack another program is editing, whose work would go to a lost file.
    const int16_t probe = dos_open(target, onto_pack ? DOS_WRITE : DOS_WRITE | DOS_DENY_WRITE);
    if (probe < 0) {
      const bool in_use = dos_extended_error() == DOS_ERROR_SHARING;
      clrscr();
      report_failure(in_use ? "Another program is editing" : "Could not create the file", target,
                     "Nothing was changed; you are still editing the previous pack.");
      return;
    }
    dos_close(probe);
  }
  if (!pack_may_change(0)) return;  // the pack as it is after the typing

  clrscr();
  int64_t total = int64_t(sizeof(PackHeader)) + int64_t(p.count) * int64_t(sizeof(PackEntry));
  for (uint16_t i = 0; i < p.count; ++i) total += p.entries[i].file_len;
  char temp[272];
  if (total > INT32_MAX) {
    report_failure("The rebuilt pack would be too large for", target, "Nothing was changed.");
    return;
  }
  if (!temporary_name(target, temp, sizeof temp)) {
    report_failure("A directory stands in the way of the temporary file beside", target, "Nothing was changed.");
    return;
  }
  const int16_t out = create_temporary(temp);
  if (out < 0) {
    const bool link = dos_extended_error() == DOS_ERROR_LINK;
    report_failure(link ? "A link stands in the way of the temporary file" : "Could not create the file", temp,
                   "Nothing was changed; you are still editing the previous pack.");
    return;
  }

  static int32_t new_pos[MAX_ENTRIES], old_pos[MAX_ENTRIES];
  const char* what = "Could not write to";
  const char* file = temp;
  char read_failure[64];
  bool ok = dos_write(out, &p.header, sizeof p.header) == int32_t(sizeof p.header);
  int32_t position = int32_t(sizeof(PackHeader));
  for (uint16_t i = 0; i < p.count && ok; ++i) {
    const PackEntry& e = p.entries[i];
    gotoxy(2, 3);
    clreol();
    cprintf(" Writing file %d of %d", i + 1, p.count);
    new_pos[i] = position;
    CopyResult r{COPY_SHORT_READ, 0};
    if (dos_lseek(p.handle, e.file_pos, DOS_SEEK_SET) == e.file_pos) r = copy_blocks(p.handle, out, e.file_len, 5);
    if (r.failure != COPY_OK) {
      if (r.failure == COPY_SHORT_READ) {
        dos_sprintf(read_failure, sizeof read_failure, "Could not read all of entry %d from", i + 1);
        what = read_failure;
        file = pack_path;
      }
      ok = false;
      break;
    }
    gotoxy(1, 5);
    clreol();
    cprintf("  Finished... %1.0f bytes copied", double(e.file_len));
    position += e.file_len;
  }
  PackHeader header = p.header;
  header.dir_offset = position;
  header.dir_length = int32_t(p.count * sizeof(PackEntry));  // 64 bytes a record, as written
  if (ok) {
    for (uint16_t i = 0; i < p.count; ++i) {
      old_pos[i] = p.entries[i].file_pos;
      p.entries[i].file_pos = new_pos[i];
    }
    const uint16_t bytes = uint16_t(p.count * sizeof(PackEntry));
    ok = bytes == 0 || dos_write(out, p.entries, bytes) == bytes;
    for (uint16_t i = 0; i < p.count; ++i) p.entries[i].file_pos = old_pos[i];
    ok = ok && write_at(out, 0, &header, sizeof header) && dos_commit(out) == 0;
  }
  if (dos_close(out) != 0) ok = false;
  if (ok && dos_rename(temp, target) != 0) {
    what = "Could not rename the rebuilt pack to";
    file = target;
    ok = false;
  }
  if (!ok) {
    dos_unlink(temp);
    report_failure(what, file, "The pack was not rebuilt; you are still editing the previous one.");
    return;
  }
  const int16_t handle = dos_open(target, DOS_READ_WRITE | DOS_DENY_WRITE);
  if (handle < 0) {
    report_failure("The pack was rebuilt, but could not be opened:", target, "You are still editing the previous one.");
    return;
  }

  dos_close(p.handle);
  p.handle = handle;
  for (uint16_t i = 0; i < p.count; ++i) p.entries[i].file_pos = new_pos[i];
  p.header.dir_offset = position;
  p.header.dir_length = header.dir_length;
  p.access = PACK_WRITABLE;
  set_pack_path(target);
  remember_pack_length();

  clrscr();
  cputs("\r\n\r\n  You are now editing the newly rebuilt pack file and not the");
  cputs("\r\n  previous one.\r\n\r\n    Press a key");
  discard_waiting_keys();
  discard_key();
}
