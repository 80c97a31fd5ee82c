/*
 * Gives a support file's length, from the disk copy when one opens, else from the archive's
 * directory.
 */
#include "platform/pc.h"
#include "support/resource_pack.h"

int32_t needed_file_size(const char* name) {
  if (file_exists(name)) {
    const int16_t handle = dos_open(name, DOS_READ);
    const int32_t length = dos_filelength(handle);
    dos_close(handle);
    return length;
  }
  const int16_t member = find_resource_member(name);
  // The length is the directory record's own figure; the archive file is not consulted.
  return member < 0 ? 0 : resource_pack.table[member].length;
}
