#include "platform/pc.h"
#include "support/resource_pack.h"

namespace {

// What one read may take: the file's length, cut to the buffer and to a 16-bit count.
uint16_t read_count(int32_t length, uint32_t capacity) {
  if (length <= 0) return 0;
  uint32_t n = uint32_t(length);
  if (n > capacity) n = capacity;
  if (n > 0xFFFF) n = 0xFFFF;
  return uint16_t(n);
}

}  // namespace

int16_t load_needed_file(const char* name, void* destination, uint32_t capacity) {
  if (file_exists(name)) {
    const int16_t handle = dos_open(name, DOS_READ);
    dos_read(handle, destination, read_count(dos_filelength(handle), capacity));
    dos_close(handle);
    return 1;
  }
  const int16_t member = find_resource_member(name);
  if (member < 0) return 0;
  const ResourceEntry& e = resource_pack.table[member];
  dos_lseek(resource_pack.handle, e.offset, DOS_SEEK_SET);
  dos_read(resource_pack.handle, destination, read_count(e.length, capacity));
  return 1;
}
