#include "pack/pack_state.h"
#include "platform/pc.h"

// A pack that cannot be opened for writing (no write permission, a read-only medium,
// or another program editing it) is still opened for browsing; a failed open leaves
// -1, and load_pack_directory then refuses the pack.
void open_pack(const char* path) {
  PackState& p = pack_state;
  p.access = PACK_WRITABLE;
  p.handle = dos_open(path, DOS_READ_WRITE | DOS_DENY_WRITE);
  if (p.handle >= 0) return;
  const int why = dos_extended_error();
  p.handle = dos_open(path, DOS_READ);
  if (p.handle >= 0) p.access = why == DOS_ERROR_SHARING ? PACK_IN_USE : PACK_READ_ONLY;
}
