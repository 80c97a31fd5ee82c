#include "browser/pack_state.h"
#include "platform/pc.h"

// A failed open leaves -1; load_pack_directory then refuses the pack.
void open_pack(const char* path) { pack_state.handle = dos_open(path, DOS_READ_WRITE); }
