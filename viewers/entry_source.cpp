/*
 * Describes a pack entry by handle, start and readable length, which readers bound their offsets
 * by.
 */
#include "pack/pack_state.h"
#include "support/entry_bytes_in_file.h"
#include "viewers/picture.h"

PictureSource entry_source(uint16_t index) {
  const PackEntry& e = pack_state.entries[index];
  return PictureSource{pack_state.handle, e.file_pos, entry_bytes_in_file(pack_state.handle, e.file_pos, e.file_len)};
}
