#include "platform/pc.h"
#include "support/resource_pack.h"

// A directory, or a file without read permission, does not open and so does not count.
int16_t file_exists(const char* path) {
  const int16_t handle = dos_open(path, DOS_READ);
  if (handle == -1) return 0;
  dos_close(handle);
  return 1;
}
