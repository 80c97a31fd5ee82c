#include "browser/pack_state.h"
#include "editing/editing.h"
#include "platform/pc.h"

uint16_t write_at(int16_t handle, int32_t position, const void* bytes, uint16_t count) {
  if (dos_lseek(handle, position, DOS_SEEK_SET) != position) return 0;
  return dos_write(handle, bytes, count) == int32_t(count) ? 1 : 0;
}

// The same writes as write_directory (header, then the directory at its offset), each
// one tested, and the file flushed so that the change is on the disk when this returns.
uint16_t write_back_directory() {
  if (!directory_at_end()) return 1;
  PackState& p = pack_state;
  if (!write_at(p.handle, 0, &p.header, sizeof p.header)) return 0;
  const uint16_t bytes = uint16_t(p.count * sizeof(PackEntry));
  if (bytes > 0 && !write_at(p.handle, p.header.dir_offset, p.entries, bytes)) return 0;
  return dos_commit(p.handle) == 0 ? 1 : 0;
}
