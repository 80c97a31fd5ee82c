#include <cstring>

#include "dialog/text_screens.h"
#include "editing/editing.h"
#include "pack/pack_state.h"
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

// One import under way: the file and its new entry, the layout before and after, and
// where the header on disk points.
struct Import {
  char path[256];
  int16_t source;
  int32_t length;        // of the file
  PackEntry entry;       // the new record
  uint16_t n;            // entries before
  int16_t replacing;     // the entry whose data the file becomes, or -1 for a new entry
  int32_t new_bytes;     // the new directory's records
  int32_t old_offset;    // the directory's place: where the data goes
  int32_t old_bytes;     // the old directory's records
  int32_t old_length;    // of the pack file
  int32_t new_offset;    // the new directory, behind the data
  int32_t holding;       // where the copy of the old directory lies while the data is written
  int32_t held;          // where the header on disk points
  const char* what;      // what failed, and in which file
  const char* file;
};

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

// The checks and the path prompt: true with the file open, false when refused (said)
// or cancelled.
bool ask_for_file(Import& im) {
  const PackState& p = pack_state;
  if (!pack_may_change(1)) return false;
  open_dialog();
  if (!directory_at_end()) {
    cputs(" The pack file's directory must be at the end of the file\r\n");
    refuse(" Please rebuild the pack and try again.\r\n\r\n Press a key");
    return false;
  }
  if (p.count >= MAX_ENTRIES) {
    cprintf(" The pack already holds %d entries, the most that ZEB can handle.\r\n", MAX_ENTRIES);
    refuse(" Remove an entry before importing another one.\r\n\r\n Press a key");
    return false;
  }
  cputs(" Please enter path and filename to import:\r\n");
  cputs("─:"_cp437);
  if (!read_word(im.path)) return false;  // Esc: nothing changed
  if (!file_exists(im.path)) {
    refuse("\r\n That file doesn't exist. Check thr name and try again.\r\n\r\n Press a key");
    return false;
  }
  // However the path is written: the copy would read the pack while writing into it.
  if (is_open_pack(im.path)) {
    refuse("\r\n That file is the open pack itself; a pack cannot be imported into itself.\r\n\r\n Press a key");
    return false;
  }
  im.source = dos_open(im.path, DOS_READ);
  if (im.source < 0) {
    refuse("\r\n That file doesn't exist. Check thr name and try again.\r\n\r\n Press a key");
    return false;
  }
  im.length = dos_filelength(im.source);
  im.old_offset = p.header.dir_offset;
  im.n = p.count;
  im.old_bytes = int32_t(im.n * sizeof(PackEntry));
  if (im.length < 0 || int64_t(im.old_offset) + im.length + im.old_bytes + int64_t(sizeof(PackEntry)) > INT32_MAX) {
    dos_close(im.source);
    refuse("\r\n That file is too large for a pack. Nothing was changed.\r\n\r\n Press a key");
    return false;
  }
  return true;
}

// The entry's name, asked before anything is written so that no write waits for the
// user; false when cancelled, refused or the pack changed meanwhile. A name the pack
// already holds (but for case) would add an entry that no engine serves, since the
// first of equal names is the one found: the file may replace that entry's data.
bool ask_for_name(Import& im) {
  clrscr();
  char name[256];
  std::memset(name, 0, sizeof name);
  cputs("\r\n Enter name for file in pack (maximum 55 characters):\r\n");
  cputs("─:"_cp437);
  if (!read_word(name)) return false;        // Esc: nothing has been written yet
  if (!name_fits(name)) return false;
  im.replacing = find_entry_named(name);
  if (im.replacing >= 0) {
    char shown[ENTRY_NAME_BYTES + 1] = {};
    shown_entry_name(uint16_t(im.replacing), shown);
    cprintf("\r\n The pack already holds an entry named %s.\r\n Replace its data with the file? [y/n]", shown);
    if (wait_yes_no() != 'Y') return false;
  }
  if (!pack_may_change(1)) return false;     // the file as it is after the typing
  std::memset(&im.entry, 0, sizeof im.entry);
  if (im.replacing >= 0) {
    im.entry = pack_state.entries[im.replacing];  // its name and its place in the directory
  } else {
    std::memcpy(im.entry.name, name, ENTRY_NAME_BYTES - 1);
  }
  im.entry.file_pos = im.old_offset;
  im.entry.file_len = im.length;
  im.new_bytes = im.old_bytes + (im.replacing >= 0 ? 0 : int32_t(sizeof(PackEntry)));
  return true;
}

// While the data overwrites the old directory, the header points at a copy of it that
// no write of the data touches: behind the new data, where the new directory will begin
// (its first records are the old ones), or, when that spot would overlap the old
// directory itself, behind everything, cut off again at the end. A replaced entry's
// record changes in the new directory, so that directory is never the held copy: the
// copy then always lies behind everything.
bool hold_old_directory(Import& im) {
  const int16_t pack = pack_state.handle;
  im.old_length = dos_filelength(pack);
  im.new_offset = im.old_offset + im.length;
  const int32_t new_end = im.new_offset + im.new_bytes;
  const int32_t behind_everything = im.old_length > new_end ? im.old_length : new_end;
  im.held = im.old_offset;
  im.holding = im.old_offset;
  im.what = "Could not write to the pack";
  im.file = pack_path;
  if (im.replacing < 0 && (im.length == 0 || im.n == 0)) return true;
  im.holding = im.replacing < 0 && im.length >= im.old_bytes ? im.new_offset : behind_everything;
  return write_at(pack, im.holding, pack_state.entries, uint16_t(im.old_bytes)) && flushed(pack) &&
         write_header(im.holding, im.old_bytes, im.held);
}

// The file's bytes where the directory was.
bool copy_data(Import& im) {
  const int16_t pack = pack_state.handle;
  CopyResult r{COPY_WRITE_FAILED, 0};
  if (dos_lseek(pack, im.old_offset, DOS_SEEK_SET) == im.old_offset) r = copy_blocks(im.source, pack, im.length, 3);
  if (r.failure == COPY_SHORT_READ) {
    im.what = "Could not read all of";
    im.file = im.path;
  }
  if (r.failure != COPY_OK) return false;
  gotoxy(1, 3);
  clreol();
  cprintf("  %1.0f bytes of %1.0f copied", double(im.length), double(im.length));
  return true;
}

// The new directory: the old records (unless the copy already lies there) and the new
// one behind them, or in the replaced one's place; flushed before the header points at
// them. `imported` once the header on disk lists the new entry; the result, whether
// everything was also flushed.
bool write_new_directory(Import& im, bool& imported) {
  const int16_t pack = pack_state.handle;
  bool ok = true;
  if (im.holding != im.new_offset && im.n > 0) ok = write_at(pack, im.new_offset, pack_state.entries, uint16_t(im.old_bytes));
  const int32_t record_at = im.new_offset + (im.replacing >= 0 ? im.replacing * int32_t(sizeof(PackEntry)) : im.old_bytes);
  ok = ok && write_at(pack, record_at, &im.entry, sizeof im.entry) && flushed(pack);
  if (!ok) return false;
  PackHeader header = pack_state.header;
  header.dir_offset = im.new_offset;
  header.dir_length = im.new_bytes;  // 64 bytes a record
  imported = write_at(pack, 0, &header, sizeof header);
  return imported && flushed(pack);
}

// The pack on disk lists the new entry: PackState follows it.
void adopt_new_entry(const Import& im) {
  PackState& p = pack_state;
  if (im.holding > im.new_offset) dos_chsize(p.handle, im.holding);  // the copy behind everything goes
  if (im.replacing >= 0) {
    p.entries[im.replacing] = im.entry;  // its old data stays behind as dead space
  } else {
    p.entries[im.n] = im.entry;
    p.count = uint16_t(im.n + 1);
  }
  p.header.dir_offset = im.new_offset;
  p.header.dir_length = im.new_bytes;
  classify_entries();
  remember_pack_length();
}

// Back to the old layout: the old directory in its place, the header on it, the file
// its old length. Should that fail too, the header stays on the copy, which lists the
// old entries as well.
void restore_old_layout(Import& im) {
  PackState& p = pack_state;
  if (im.held != im.old_offset) {
    if (im.old_bytes == 0 || write_at(p.handle, im.old_offset, p.entries, uint16_t(im.old_bytes))) {
      if (flushed(p.handle)) write_header(im.old_offset, p.header.dir_length, im.held);
    }
  }
  if (im.held == im.old_offset) {
    dos_chsize(p.handle, im.old_length);
  } else {
    p.header.dir_offset = im.held;
    p.header.dir_length = im.old_bytes;
  }
  remember_pack_length();
}

Import import_state;

}  // namespace

// The new data goes where the directory lies and the directory behind it, as always; the
// writes are ordered so that the file is a valid pack of the old or the new entries at
// every moment.
void import_file() {
  Import& im = import_state;
  std::memset(&im, 0, sizeof im);
  if (!ask_for_file(im)) return;
  if (!ask_for_name(im)) {
    dos_close(im.source);
    return;
  }
  clrscr();
  bool imported = false;
  const bool ok = hold_old_directory(im) && copy_data(im) && write_new_directory(im, imported);
  dos_close(im.source);
  if (imported) {
    adopt_new_entry(im);
    if (!ok) report_failure("Could not flush", pack_path, "The file was imported, but the disk may not hold it all yet.");
    return;
  }
  restore_old_layout(im);
  report_failure(im.what, im.file, "Nothing was imported; the pack lists its old entries as before.");
}
