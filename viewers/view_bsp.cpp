// The map view: the textures of a map's texture lump one at a time at their first level,
// each named below; version 30's in the palette each carries. The lump and every texture's
// offsets and sizes are checked against the entry first, and a damaged map is refused in
// one line.
#include <cstring>

#include "formats/bsp.h"
#include "formats/miptex.h"
#include "viewers/picture_list.h"
#include "viewers/viewers.h"

namespace {

ListRefusal refuse(const char* line, long a = 0, long b = 0) { return ListRefusal{line, a, b}; }

char shown_name[16];

// The walk over the texture lump: the textures with pixels in the map counted (and
// texture `wanted` found), or the refusal of the first damaged one. Textures the
// compiler did not find, and version 30's kept in a WAD file, have none.
ListRefusal walk_textures(uint16_t index, int32_t wanted, int32_t& textures, ListedPicture* found) {
  EntryWalk w{entry_source(index), 0};
  BspHeader h{};
  if (!walk_read(w, &h, sizeof h)) return refuse("Refused: the entry's %ld bytes end inside the map's header.", long(w.source.available));
  const int32_t version = h.version;
  if (version != BSP_VERSION && version != BSP_VERSION_OWN_PALETTES)
    return refuse("A map of version %ld: ZEB shows the textures of versions 29 and 30.", version);
  const int64_t lump_at = h.lumps[BSP_LUMP_TEXTURES].offset, lump_length = h.lumps[BSP_LUMP_TEXTURES].length;
  textures = 0;
  if (lump_length == 0) return refuse(nullptr);
  if (lump_at < 0 || lump_length < 0 || lump_at + lump_length > w.source.available)
    return refuse("Refused: the texture lump lies past the entry's end.");
  EntryWalk lump{w.source, lump_at};
  LeInt32 count{};
  if (lump_length < 4 || !walk_read(lump, &count, sizeof count) || count < 0 || 4 + int64_t(count) * 4 > lump_length)
    return refuse("Refused: the texture lump's count of %ld textures does not fit it.", lump_length < 4 ? 0 : long(count));
  for (int32_t i = 0; i < count; ++i) {
    LeInt32 offset{};
    EntryWalk at{w.source, lump_at + 4 + 4 * int64_t(i)};
    walk_read(at, &offset, sizeof offset);
    if (offset == BSP_NO_TEXTURE) continue;
    const int64_t record_at = lump_at + int64_t(offset);
    MipTex t{};
    EntryWalk record{w.source, record_at};
    if (offset < 0 || int64_t(offset) + int64_t(sizeof t) > lump_length || !walk_read(record, &t, sizeof t))
      return refuse("Refused: texture %ld lies past the texture lump's end.", i + 1);
    const int64_t width = int64_t(t.width), height = int64_t(t.height), first = int64_t(t.offsets[0]);
    if (version == BSP_VERSION_OWN_PALETTES && first == 0) continue;
    if (width > INT32_MAX || height > INT32_MAX || int64_t(offset) + first + width * height > lump_length)
      return refuse("Refused: texture %ld holds a picture larger than the texture lump.", i + 1);
    int64_t palette_at = -1;
    if (version == BSP_VERSION_OWN_PALETTES) {
      // The four levels, then the colour count and the palette.
      EntryWalk colours_at{w.source, record_at + first + width * height * 85 / 64};
      LeInt16 colours{};
      if (colours_at.at + 2 + 3 * BSP_PALETTE_COLOURS > lump_at + lump_length || !walk_read(colours_at, &colours, 2))
        return refuse("Refused: texture %ld's palette lies past the texture lump's end.", i + 1);
      if (colours != BSP_PALETTE_COLOURS)
        return refuse("Refused: texture %ld's palette has %ld colours, not 256.", i + 1, colours);
      palette_at = colours_at.at;
    }
    if (found && textures == wanted) {
      std::memcpy(shown_name, t.name, sizeof shown_name);
      uint16_t length = 0;
      while (length < sizeof shown_name && shown_name[length] != 0) ++length;
      found->at = record_at + first;
      found->width = int32_t(width);
      found->height = int32_t(height);
      found->palette_at = palette_at;
      found->name = shown_name;
      found->name_length = length;
      return refuse(nullptr);
    }
    ++textures;
  }
  return refuse(nullptr);
}

void find_texture(uint16_t index, int32_t number, ListedPicture& picture) {
  int32_t textures = 0;
  walk_textures(index, number, textures, &picture);
}

}  // namespace

void view_bsp(uint16_t index) {
  int32_t textures = 0;
  ListRefusal refusal = walk_textures(index, 0, textures, nullptr);
  if (!refusal.line && textures == 0) refusal = refuse("The map holds no textures.");
  if (refusal.line) {
    say_list_refused(refusal);
    return;
  }
  step_through_pictures(index, textures, find_texture);
}
