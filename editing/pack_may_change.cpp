#include <cstring>

#include "pack/pack_state.h"
#include "dialog/text_screens.h"
#include "editing/editing.h"
#include "platform/pc.h"

namespace {

// The directory as it is on disk, compared with the one in memory.
uint8_t on_disk[MAX_ENTRIES * sizeof(PackEntry)];

// The file under the pack's name is still the one open, its length is what ZEB left,
// and its header and directory are the ones in memory.
bool pack_as_loaded() {
  const PackState& p = pack_state;
  if (dos_filelength(p.handle) != p.file_length) return false;
  PackHeader header{};
  if (dos_lseek(p.handle, 0, DOS_SEEK_SET) != 0 || dos_read(p.handle, &header, sizeof header) != int32_t(sizeof header) ||
      std::memcmp(&header, &p.header, sizeof header) != 0)
    return false;
  // Read as the loader reads it: records the file does not hold are empty.
  const uint16_t bytes = uint16_t(p.count * sizeof(PackEntry));
  if (bytes == 0) return true;
  std::memset(on_disk, 0, bytes);
  return dos_lseek(p.handle, p.header.dir_offset, DOS_SEEK_SET) == p.header.dir_offset &&
         dos_read(p.handle, on_disk, bytes) >= 0 && std::memcmp(on_disk, p.entries, bytes) == 0;
}

}  // namespace

uint16_t pack_may_change(uint16_t writes_pack) {
  PackState& p = pack_state;
  const char* why = nullptr;
  if (writes_pack && p.access == PACK_IN_USE) {
    why = "  Another program is editing this pack, so ZEB opened it read-only.";
  } else if (writes_pack && p.access == PACK_READ_ONLY) {
    why = "  The pack is read-only: it cannot be opened for writing. Nothing changed.";
  } else if (writes_pack && dos_filelength(p.handle) >= INT32_MAX) {
    why = "  The pack is 2 GB or larger, beyond what its 32-bit offsets reach: no edits.";
  } else if (pack_truename[0] != '\0' && !dos_same_file(pack_truename, p.handle)) {
    why = "  Another program put a new file under the pack's name: restart ZEB on it.";
  } else if (!pack_as_loaded()) {
    // Read again, so that the list shows what the file now holds.
    read_pack_directory();
    classify_entries();
    why = "  The pack was changed by another program; nothing was written.\r\n  Its list has been read again.";
  }
  if (why == nullptr) return 1;
  open_dialog();
  cputs("\r\n");
  cputs(why);
  cputs("\r\n\r\n  Press a key");
  discard_waiting_keys();
  discard_key();
  return 0;
}
