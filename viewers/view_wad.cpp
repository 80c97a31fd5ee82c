// The WAD2 view: the file's pictures one at a time (status-bar pictures, and textures at
// their first level), each named below. The directory and every picture's size and
// offset are checked against the entry first, and a damaged file is refused in one line.
#include <cstring>

#include "formats/lmp.h"
#include "formats/miptex.h"
#include "formats/wad.h"
#include "support/primitives.h"
#include "viewers/picture_list.h"
#include "viewers/viewers.h"

namespace {

ListRefusal refuse(const char* line, long a = 0, long b = 0) { return ListRefusal{line, a, b}; }

bool is_conchars(const WadLump& lump) {
  const char* want = "CONCHARS";
  for (int i = 0; i < 16; ++i) {
    const uint8_t c = upcase_letter(uint8_t(lump.name[i]));
    if (c != uint8_t(want[i])) return false;
    if (c == 0) return true;
  }
  return false;
}

// A lump that is a picture ZEB shows: where its pixels are and its size. False for the
// other lumps (palettes, compressed ones); a picture lump whose data the entry does not
// hold gives a refusal.
bool picture_of(const EntryWalk& file, const WadLump& lump, int32_t number, ListedPicture& p, ListRefusal& refusal) {
  if (lump.type != WAD_TYPE_STATUS_PICTURE && lump.type != WAD_TYPE_MIPTEX) return false;
  if (lump.compression != WAD_COMPRESSION_NONE) return false;
  const int64_t start = lump.file_pos, size = lump.disk_size;
  if (start < 0 || size < 0 || start + size > file.source.available) {
    refusal = refuse("Refused: lump %ld lies past the entry's end.", number);
    return false;
  }
  int64_t pixels_at = 0, width = 0, height = 0;
  EntryWalk w{file.source, start};
  if (lump.type == WAD_TYPE_MIPTEX && is_conchars(lump) && size == int64_t(WAD_CONCHARS_SIDE) * WAD_CONCHARS_SIDE) {
    pixels_at = start;
    width = height = WAD_CONCHARS_SIDE;
  } else if (lump.type == WAD_TYPE_STATUS_PICTURE) {
    LmpHeader h{};
    if (size < int64_t(sizeof h) || !walk_read(w, &h, sizeof h)) {
      refusal = refuse("Refused: lump %ld is too short for a picture's header.", number);
      return false;
    }
    pixels_at = start + int64_t(sizeof h);
    width = h.width;
    height = h.height;
  } else {
    MipTex t{};
    if (size < int64_t(sizeof t) || !walk_read(w, &t, sizeof t)) {
      refusal = refuse("Refused: lump %ld is too short for a texture's header.", number);
      return false;
    }
    pixels_at = start + int64_t(t.offsets[0]);
    width = int64_t(t.width);
    height = int64_t(t.height);
  }
  if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX ||
      pixels_at - start + width * height > size) {
    refusal = refuse("Refused: lump %ld holds a picture of a negative size or larger than its data.", number);
    return false;
  }
  p.at = pixels_at;
  p.width = int32_t(width);
  p.height = int32_t(height);
  return true;
}

char shown_name[16];

// The walk over the directory: the pictures counted (and picture `wanted` found), or
// the refusal of the first damaged record.
ListRefusal walk_directory(uint16_t index, int32_t wanted, int32_t& pictures, ListedPicture* found) {
  EntryWalk w{entry_source(index), 0};
  WadHeader h{};
  if (!walk_read(w, &h, sizeof h) || std::memcmp(h.ident, "WAD2", 4) != 0)
    return refuse("Not a WAD2 file: the entry does not begin with its header.");
  if (h.num_lumps < 0 || h.dir_offset < 0 ||
      int64_t(h.dir_offset) + int64_t(h.num_lumps) * int64_t(sizeof(WadLump)) > w.source.available)
    return refuse("Refused: the directory of %ld lumps lies past the entry's end.", h.num_lumps);
  pictures = 0;
  w.at = h.dir_offset;
  for (int32_t i = 0; i < h.num_lumps; ++i) {
    WadLump lump{};
    walk_read(w, &lump, sizeof lump);
    ListRefusal refusal = refuse(nullptr);
    ListedPicture p{};
    p.transparent = -1;
    p.palette_at = -1;
    if (!picture_of(w, lump, i + 1, p, refusal)) {
      if (refusal.line) return refusal;
      continue;
    }
    if (found && pictures == wanted) {
      std::memcpy(shown_name, lump.name, sizeof shown_name);
      uint16_t length = 0;
      while (length < sizeof shown_name && shown_name[length] != 0) ++length;
      *found = p;
      found->name = shown_name;
      found->name_length = length;
      return refusal;
    }
    ++pictures;
  }
  return refuse(nullptr);
}

void find_wad_picture(uint16_t index, int32_t number, ListedPicture& picture) {
  int32_t pictures = 0;
  walk_directory(index, number, pictures, &picture);
}

}  // namespace

void view_wad(uint16_t index) {
  int32_t pictures = 0;
  ListRefusal refusal = walk_directory(index, 0, pictures, nullptr);
  if (!refusal.line && pictures == 0) refusal = refuse("The WAD file holds no pictures.");
  if (refusal.line) {
    say_list_refused(refusal);
    return;
  }
  step_through_pictures(index, pictures, find_wad_picture);
}
