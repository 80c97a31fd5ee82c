#include <cstdint>

#include "platform/pc.h"
#include "support/resource_pack.h"

// The request is not held against the member's length: the caller keeps within it.
int16_t load_needed_part(const char* name, void* destination, uint32_t capacity, int32_t offset, uint16_t count) {
  if (count > capacity) count = uint16_t(capacity);
  if (file_exists(name)) {
    const int16_t handle = dos_open(name, DOS_READ);
    dos_lseek(handle, offset, DOS_SEEK_SET);
    dos_read(handle, destination, count);
    dos_close(handle);
    return 1;
  }
  const int16_t member = find_resource_member(name);
  if (member < 0) return 0;
  // Added wide: a member near 2 GiB would wrap to another position. A member whose
  // part lies outside what a DOS offset can reach is missing.
  const int64_t position = int64_t(resource_pack.table[member].offset) + offset;
  if (resource_pack.table[member].offset < 0 || position < 0 || position > INT32_MAX) return 0;
  dos_lseek(resource_pack.handle, int32_t(position), DOS_SEEK_SET);
  dos_read(resource_pack.handle, destination, count);
  return 1;
}
