#include "pack/pack_state.h"
#include "platform/pc.h"

// What the next edit compares the file with: another program's change shows as a
// difference.
void remember_pack_length() { pack_state.file_length = dos_filelength(pack_state.handle); }
