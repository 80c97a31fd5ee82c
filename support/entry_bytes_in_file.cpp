/*
 * Cuts an entry's claimed length to what the file holds: in a 100-byte file, position 90 and
 * length 20 give 10.
 */
#include "support/entry_bytes_in_file.h"

#include "platform/pc.h"

int32_t entry_bytes_in_file(int16_t handle, int32_t file_pos, int32_t file_len) {
  const int32_t file_length = dos_filelength(handle);
  if (file_pos < 0 || file_len <= 0 || file_pos >= file_length) return 0;
  const int32_t rest = file_length - file_pos;
  return file_len < rest ? file_len : rest;
}
