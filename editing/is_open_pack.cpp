#include <cstring>

#include "browser/pack_state.h"
#include "editing/editing.h"
#include "platform/pc.h"

// However the path is written (another case, "." components, a link, from another
// current directory): creating or reading it would touch the pack itself.
uint16_t is_open_pack(const char* path) {
  char wanted[256], pack[256];
  if (dos_truename(path, wanted) != 0) return 0;
  if (pack_truename[0] != '\0') return std::strcmp(wanted, pack_truename) == 0 ? 1 : 0;
  return dos_truename(pack_path, pack) == 0 && std::strcmp(wanted, pack) == 0 ? 1 : 0;
}
