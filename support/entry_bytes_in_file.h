// How much of a pack entry the file really holds: a directory record may claim more
// bytes than lie behind its position, and every reader of an entry stops where the
// file ends.
#pragma once

#include <cstdint>

// The entry's length, cut where the file open on `handle` ends; 0 for an entry that
// starts outside the file or claims no bytes.
int32_t entry_bytes_in_file(int16_t handle, int32_t file_pos, int32_t file_len);
