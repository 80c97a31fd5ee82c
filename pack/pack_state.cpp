/*
 * Defines the shared pack state and paths; resetting zeroes them without closing the handle.
 */
#include "pack/pack_state.h"

#include <cstring>

PackState pack_state;
char pack_path[256];
char pack_truename[256];

void reset_pack_state() {
  std::memset(&pack_state, 0, sizeof pack_state);
  std::memset(pack_path, 0, sizeof pack_path);
  std::memset(pack_truename, 0, sizeof pack_truename);
}
