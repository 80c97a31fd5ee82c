#include "pack/pack_state.h"
#include "editing/editing.h"
#include "platform/pc.h"

// By the file's identity, not its name: another case, "." components, a symbolic or a
// hard link, another current directory all name the pack that creating or reading the
// file would touch.
uint16_t is_open_pack(const char* path) { return dos_same_file(path, pack_state.handle) ? 1 : 0; }
