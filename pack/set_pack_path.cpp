#include <cstring>

#include "pack/pack_state.h"
#include "platform/pc.h"

// The full form is taken now: extract-all changes the current directory, below which
// the path as typed would name another file.
void set_pack_path(const char* path) {
  std::memset(pack_path, 0, sizeof pack_path);
  std::strncpy(pack_path, path, sizeof pack_path - 1);
  std::memset(pack_truename, 0, sizeof pack_truename);
  dos_truename(pack_path, pack_truename);  // writes nothing where it fails
}
