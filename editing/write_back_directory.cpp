#include "pack/pack_state.h"
#include "editing/editing.h"
#include "platform/pc.h"

uint16_t write_at(int16_t handle, int32_t position, const void* bytes, uint16_t count) {
  if (dos_lseek(handle, position, DOS_SEEK_SET) != position) return 0;
  return dos_write(handle, bytes, count) == int32_t(count) ? 1 : 0;
}

namespace {

// The header as it is, pointing at `dir_offset`, written and flushed.
bool header_at(int16_t handle, int32_t dir_offset, int32_t dir_length) {
  PackHeader header = pack_state.header;
  header.dir_offset = dir_offset;
  header.dir_length = dir_length;
  return write_at(handle, 0, &header, sizeof header) && dos_commit(handle) == 0;
}

// After a write reported failed: whether the header on disk points at `dir_offset`
// with `dir_length` after all.
bool header_is(int16_t handle, int32_t dir_offset, int32_t dir_length) {
  PackHeader header{};
  if (dos_lseek(handle, 0, DOS_SEEK_SET) != 0 || dos_read(handle, &header, sizeof header) != int32_t(sizeof header))
    return false;
  return header.dir_offset == dir_offset && header.dir_length == dir_length;
}

}  // namespace

// The pack on disk lists the old entries or the new ones at every moment: the new
// directory goes behind the end of the file first and the header points at it; then it
// is written in its place, the header points back, and the file is cut to its old
// length. Each step is flushed before the next.
uint16_t replace_directory(int32_t old_dir_length) {
  if (!directory_at_end()) return DIRECTORY_NEW;
  PackState& p = pack_state;
  const int16_t handle = p.handle;
  const int32_t place = p.header.dir_offset, length = p.header.dir_length;
  const uint16_t bytes = uint16_t(p.count * sizeof(PackEntry));
  const int32_t end = dos_filelength(handle);
  if (end < 0 || int64_t(end) + bytes > INT32_MAX || int64_t(place) + bytes > INT32_MAX) return DIRECTORY_OLD;

  if (!write_at(handle, end, p.entries, bytes) || dos_commit(handle) != 0) {
    dos_chsize(handle, end);
    return DIRECTORY_OLD;
  }
  if (!header_at(handle, end, length) && !header_is(handle, end, length)) {
    // The header still lists the old directory; the copy behind it goes again.
    if (header_is(handle, place, old_dir_length)) dos_chsize(handle, end);
    return DIRECTORY_OLD;
  }
  // From here the new entries are on disk; both places hold them once the first is
  // written, so the header may point at either.
  if (!write_at(handle, place, p.entries, bytes) || dos_commit(handle) != 0) {
    p.header.dir_offset = end;
    return DIRECTORY_MOVED;
  }
  if (!header_at(handle, place, length) && !header_is(handle, place, length)) {
    p.header.dir_offset = end;
    return DIRECTORY_MOVED;
  }
  // The copy behind the end is no longer pointed at; a failed cut leaves it as dead space.
  // A file that ended inside its directory keeps the whole directory just written.
  const int32_t kept = place + int32_t(bytes) > end ? place + int32_t(bytes) : end;  // both fit, as checked
  if (dos_chsize(handle, kept) == 0) dos_commit(handle);
  return DIRECTORY_NEW;
}
