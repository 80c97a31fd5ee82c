#include <cstring>

#include "platform/pc.h"
#include "support/resource_pack.h"

int16_t open_resource_pack(const char* name) {
  ResourcePack& r = resource_pack;
  if (!file_exists(name) || r.resource_loaded) return 0;

  const int16_t handle = dos_open(name, DOS_READ);
  std::memset(&r.header, 0, sizeof r.header);
  dos_read(handle, &r.header, sizeof r.header);
  if (std::memcmp(r.header.magic, "TAVRENPACK", RESOURCE_MAGIC_BYTES) != 0) {
    dos_close(handle);  // not ours: nothing keeps it open
    return 0;
  }

  // The table holds 200 records whatever count says; lookups use only the records
  // that the read delivered, so a directory past the file's end serves nothing more.
  std::memset(r.table, 0, sizeof r.table);
  r.records_read = 0;
  if (dos_lseek(handle, r.header.dir_offset, DOS_SEEK_SET) == r.header.dir_offset) {
    const int32_t got = dos_read(handle, r.table, sizeof r.table);
    if (got > 0) r.records_read = uint16_t(got / int32_t(sizeof(ResourceEntry)));
  }
  r.handle = handle;
  r.resource_loaded = 1;
  return 1;
}
