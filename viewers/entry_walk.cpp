// The checked walk through an entry's records.
#include "platform/pc.h"
#include "viewers/picture_list.h"

bool walk_read(EntryWalk& w, void* into, int64_t bytes) {
  if (bytes < 0 || w.at < 0 || w.at + bytes > w.source.available) return false;
  uint8_t* out = static_cast<uint8_t*>(into);
  dos_lseek(w.source.handle, int32_t(w.source.file_pos + w.at), DOS_SEEK_SET);
  // Records are small; a long read goes in pieces of what a DOS read takes.
  for (int64_t done = 0; done < bytes;) {
    const int64_t piece = bytes - done < 32768 ? bytes - done : 32768;
    if (dos_read(w.source.handle, out + done, uint16_t(piece)) != piece) return false;
    done += piece;
  }
  w.at += bytes;
  return true;
}

bool walk_skip(EntryWalk& w, int64_t bytes) {
  if (bytes < 0 || w.at + bytes > w.source.available) return false;
  w.at += bytes;
  return true;
}
