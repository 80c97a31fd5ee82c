#include "pack/pack_state.h"
#include "platform/pc.h"

// Writing a directory that lies among the data would overwrite entries; the callers
// test directory_at_end first and explain. The file is not truncated.
void write_directory() {
  if (!directory_at_end()) return;
  PackState& p = pack_state;
  dos_lseek(p.handle, 0, DOS_SEEK_SET);
  dos_write(p.handle, &p.header, sizeof p.header);
  dos_lseek(p.handle, p.header.dir_offset, DOS_SEEK_SET);
  dos_write(p.handle, p.entries, uint16_t(p.count * sizeof(PackEntry)));
}
