/*
 * Reads the header and directory through the open handle into pack_state. load_pack_directory
 * turns a refusal into a message, closes the handle and exits with the refusal's number as status.
 */
#include <cstring>

#include "pack/pack_state.h"
#include "platform/pc.h"

int read_pack_directory() {
  PackState& p = pack_state;
  // A pack that cannot be read leaves the header zero, so the magic test refuses it.
  std::memset(&p.header, 0, sizeof p.header);
  std::memset(p.entries, 0, sizeof p.entries);  // records the file does not hold stay empty
  p.count = 0;
  dos_lseek(p.handle, 0, DOS_SEEK_SET);
  dos_read(p.handle, &p.header, sizeof p.header);
  remember_pack_length();
  if (std::memcmp(p.header.magic, "PACK", 4) != 0) return 3;
  // Whole-number division drops a partial last record: a dir_length of 130 gives 2 entries of 64
  // bytes.
  const int32_t entries = p.header.dir_length / int32_t(sizeof(PackEntry));
  if (entries > MAX_ENTRIES || entries < 0) return 4;
  // Set only after the range test, so a refused pack lists nothing and the loop stays inside
  // entries.
  p.count = uint16_t(entries);
  dos_lseek(p.handle, p.header.dir_offset, DOS_SEEK_SET);
  for (uint16_t i = 0; i < p.count; ++i) dos_read(p.handle, &p.entries[i], sizeof(PackEntry));
  return 0;
}

void load_pack_directory() {
  PackState& p = pack_state;
  const int refused = read_pack_directory();
  if (refused == 3) {
    dos_printf("\nNot a valid id Software Pack file\n\n");
    dos_close(p.handle);
    dos_exit(3);
  }
  if (refused == 4) {
    dos_printf("\nSorry..ZEB can only handle a maximum of %d", MAX_ENTRIES);
    dos_printf("\nentries. If you have more this number you can not use ZEB");
    dos_printf("\non this particular pack file.\n\n");
    dos_close(p.handle);
    dos_exit(4);
  }
}
