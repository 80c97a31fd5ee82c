#include "editing/editing.h"
#include "platform/pc.h"

namespace {

void show_progress(int row, int32_t done, int32_t length) {
  gotoxy(1, row);
  clreol();
  cprintf("  %1.0f bytes of %1.0f copied", double(done), double(length));
}

// One read and one write of `count` bytes.
uint16_t move(int16_t from, int16_t to, uint8_t* buffer, uint16_t count, CopyResult& r) {
  const int32_t got = dos_read(from, buffer, count);
  const uint16_t have = got > 0 ? uint16_t(got) : 0;
  if (have > 0 && dos_write(to, buffer, have) != have) return COPY_WRITE_FAILED;
  r.copied += have;
  return have == count ? COPY_OK : COPY_SHORT_READ;
}

}  // namespace

CopyResult copy_blocks(int16_t from, int16_t to, int32_t length, int row) {
  uint8_t buffer[COPY_BLOCK];
  CopyResult r{COPY_OK, 0};
  if (length < 0) {  // a damaged record: there is nothing to read
    r.failure = COPY_SHORT_READ;
    return r;
  }
  const int32_t blocks = length / COPY_BLOCK;
  for (int32_t k = 0; k < blocks; ++k) {
    r.failure = move(from, to, buffer, COPY_BLOCK, r);
    if (r.failure != COPY_OK) return r;
    // The figure is what was copied before this block, as the progress line always showed.
    show_progress(row, k * COPY_BLOCK, length);
  }
  const uint16_t rest = uint16_t(length % COPY_BLOCK);
  if (rest > 0) r.failure = move(from, to, buffer, rest, r);
  return r;
}
