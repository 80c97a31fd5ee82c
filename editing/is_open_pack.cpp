#include <cstring>

#include "browser/pack_state.h"
#include "editing/editing.h"
#include "platform/pc.h"

// However the path is written (another case, "." components, a link): creating or
// reading it would touch the pack itself.
uint16_t is_open_pack(const char* path) {
  char wanted[256], pack[256];
  return dos_truename(path, wanted) == 0 && dos_truename(pack_path, pack) == 0 && std::strcmp(wanted, pack) == 0 ? 1 : 0;
}
