#include <cstring>

#include "pack/pack_state.h"
#include "dialog/text_screens.h"
#include "editing/editing.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "support/resource_pack.h"

namespace {

void refuse(const char* message) {
  cputs(message);
  discard_waiting_keys();
  discard_key();
}

uint16_t flushed(int16_t handle) { return dos_commit(handle) == 0 ? 1 : 0; }

// The header as it is, pointing at a directory at `dir_offset` of `dir_length` bytes;
// `held` follows where the header on disk points.
uint16_t write_header(int32_t dir_offset, int32_t dir_length, int32_t& held) {
  PackHeader header = pack_state.header;
  header.dir_offset = dir_offset;
  header.dir_length = dir_length;
  if (!write_at(pack_state.handle, 0, &header, sizeof header)) return 0;
  held = dir_offset;
  return flushed(pack_state.handle);
}

}  // namespace

// The new data goes where the directory lies and the directory behind it, as always; the
// writes are ordered so that the file is a valid pack of the old or the new entries at
// every moment. While the data overwrites the old directory, the header points at a
// copy of it that no write of the data touches: behind the new data, where the new
// directory will begin (its first records are the old ones), or, when that spot would
// overlap the old directory itself, behind everything, cut off again at the end.
void import_file() {
  PackState& p = pack_state;
  char path[256];
  std::memset(path, 0, sizeof path);
  if (!pack_may_change(1)) return;
  open_dialog();
  if (!directory_at_end()) {
    cputs(" The pack file's directory must be at the end of the file\r\n");
    refuse(" Please rebuild the pack and try again.\r\n\r\n Press a key");
    return;
  }
  if (p.count >= MAX_ENTRIES) {
    cprintf(" The pack already holds %d entries, the most that ZEB can handle.\r\n", MAX_ENTRIES);
    refuse(" Remove an entry before importing another one.\r\n\r\n Press a key");
    return;
  }
  cputs(" Please enter path and filename to import:\r\n");
  cputs("─:"_cp437);
  if (!read_word(path)) return;  // Esc: nothing changed
  if (!file_exists(path)) {
    refuse("\r\n That file doesn't exist. Check thr name and try again.\r\n\r\n Press a key");
    return;
  }
  // However the path is written: the copy would read the pack while writing into it.
  if (is_open_pack(path)) {
    refuse("\r\n That file is the open pack itself; a pack cannot be imported into itself.\r\n\r\n Press a key");
    return;
  }
  const int16_t source = dos_open(path, DOS_READ);
  if (source < 0) {
    refuse("\r\n That file doesn't exist. Check thr name and try again.\r\n\r\n Press a key");
    return;
  }
  const int32_t length = dos_filelength(source);
  const int32_t old_offset = p.header.dir_offset;
  const uint16_t n = p.count;
  const int32_t old_bytes = int32_t(n * sizeof(PackEntry));
  if (length < 0 || int64_t(old_offset) + length + old_bytes + int64_t(sizeof(PackEntry)) > INT32_MAX) {
    dos_close(source);
    refuse("\r\n That file is too large for a pack. Nothing was changed.\r\n\r\n Press a key");
    return;
  }

  // The name first, so that no write waits for the user.
  clrscr();
  char name[256];
  std::memset(name, 0, sizeof name);
  cputs("\r\n Enter name for file in pack (maximum 55 characters):\r\n");
  cputs("─:"_cp437);
  if (!read_word(name)) {  // Esc: nothing has been written yet
    dos_close(source);
    return;
  }
  if (!pack_may_change(1)) {  // the file as it is after the typing
    dos_close(source);
    return;
  }
  PackEntry entry;
  std::memset(&entry, 0, sizeof entry);
  std::memcpy(entry.name, name, ENTRY_NAME_BYTES - 1);
  entry.file_pos = old_offset;
  entry.file_len = length;
  clrscr();

  const int16_t pack = p.handle;
  const int32_t old_length = dos_filelength(pack);
  const int32_t new_offset = old_offset + length;
  const int32_t new_end = new_offset + old_bytes + int32_t(sizeof(PackEntry));
  int32_t held = old_offset;  // where the header on disk points
  int32_t holding = old_offset;
  bool ok = true;
  const char* what = "Could not write to the pack";
  const char* file = pack_path;

  if (length > 0 && n > 0) {
    holding = length >= old_bytes ? new_offset : (old_length > new_end ? old_length : new_end);
    ok = write_at(pack, holding, p.entries, uint16_t(old_bytes)) && flushed(pack) &&
         write_header(holding, old_bytes, held);
  }
  if (ok) {
    CopyResult r{COPY_WRITE_FAILED, 0};
    if (dos_lseek(pack, old_offset, DOS_SEEK_SET) == old_offset) r = copy_blocks(source, pack, length, 3);
    if (r.failure == COPY_SHORT_READ) {
      what = "Could not read all of";
      file = path;
    }
    ok = r.failure == COPY_OK;
    if (ok) {
      gotoxy(1, 3);
      clreol();
      cprintf("  %1.0f bytes of %1.0f copied", double(length), double(length));
    }
  }
  // The new directory: the old records (unless the copy already lies there) and the
  // new one behind them, flushed before the header points at them.
  if (ok && holding != new_offset && n > 0) ok = write_at(pack, new_offset, p.entries, uint16_t(old_bytes));
  ok = ok && write_at(pack, new_offset + old_bytes, &entry, sizeof entry) && flushed(pack);
  bool imported = false;
  if (ok) {
    PackHeader header = p.header;
    header.dir_offset = new_offset;
    header.dir_length = old_bytes + int32_t(sizeof(PackEntry));  // 64 bytes a record
    imported = write_at(pack, 0, &header, sizeof header);
    ok = imported && flushed(pack);
  }
  dos_close(source);

  if (imported) {
    if (holding > new_offset) dos_chsize(pack, holding);  // the copy behind everything goes
    p.entries[n] = entry;
    p.count = uint16_t(n + 1);
    p.header.dir_offset = new_offset;
    p.header.dir_length = old_bytes + int32_t(sizeof(PackEntry));
    classify_entries();
    remember_pack_length();
    if (!ok) report_failure("Could not flush", pack_path, "The file was imported, but the disk may not hold it all yet.");
    return;
  }

  // Back to the old layout: the old directory in its place, the header on it, the file
  // its old length. Should that fail too, the header stays on the copy, which lists the
  // old entries as well.
  if (held != old_offset) {
    if (old_bytes == 0 || write_at(pack, old_offset, p.entries, uint16_t(old_bytes))) {
      if (flushed(pack)) write_header(old_offset, p.header.dir_length, held);
    }
  }
  if (held == old_offset) {
    dos_chsize(pack, old_length);
  } else {
    p.header.dir_offset = held;
    p.header.dir_length = old_bytes;
  }
  remember_pack_length();
  report_failure(what, file, "Nothing was imported; the pack lists its old entries as before.");
}
