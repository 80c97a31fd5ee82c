// The sprite view: a sprite's frames one at a time, a group's pictures counted as frames.
// The whole sprite is walked first, every count and size against the entry, and a
// damaged one is refused in one line.
#include <cstring>

#include "formats/spr.h"
#include "viewers/picture_list.h"
#include "viewers/viewers.h"

namespace {

// Where a sprite's frames begin, and its palette (version 2's own, else ZEB's).
struct SpriteLayout {
  // Both positions are byte offsets from the start of the entry, not of the pack.
  int64_t frames_at;
  // -1 when the sprite brings no palette of its own.
  int64_t palette_at;
  int32_t num_frames;
  // -1 lies outside a pixel's 0 to 255 and stands for no transparent colour.
  int16_t transparent;
};

// A null line means nothing is refused; callers test the line alone. The numbers a and b fill its
// %ld places in order.
ListRefusal refuse(const char* line, long a = 0, long b = 0) { return ListRefusal{line, a, b}; }

ListRefusal read_layout(uint16_t index, SpriteLayout& layout) {
  EntryWalk w{entry_source(index), 0};
  SprHeader h{};
  if (!walk_read(w, &h, sizeof h) || std::memcmp(h.ident, "IDSP", 4) != 0)
    return refuse("Not a sprite: the entry does not begin with an IDSP header.");
  const int32_t version = h.version;
  // These values suit SPR_VERSION, whose frames follow directly after the header; the own-palette
  // branch below replaces them.
  layout = SpriteLayout{int64_t(sizeof h), -1, h.num_frames, int16_t(SPR_TRANSPARENT)};
  if (version == SPR_VERSION_32_BIT)
    return refuse("A sprite of version %ld: its frames are 32-bit colour, which ZEB does not show.", version);
  if (version == SPR_VERSION_OWN_PALETTE) {
    SprOwnPaletteHeader hl{};
    LeInt16 colours{};
    // This version has a header struct of its own, so the walk goes back to the start and reads
    // the same bytes again in that form.
    w.at = 0;
    if (!walk_read(w, &hl, sizeof hl) || !walk_read(w, &colours, sizeof colours))
      return refuse("Refused: the entry's %ld bytes end inside the sprite's header.", long(w.source.available));
    if (colours != SPR_PALETTE_COLOURS) return refuse("Refused: the sprite's palette has %ld colours, not 256.", colours);
    // Noted before the skip, which moves the walk on by 3 x 256 = 768 bytes to the point where the
    // frames begin.
    layout.palette_at = w.at;
    if (!walk_skip(w, 3 * SPR_PALETTE_COLOURS))
      return refuse("Refused: the entry's %ld bytes end inside the sprite's palette.", long(w.source.available));
    layout = SpriteLayout{w.at, layout.palette_at, hl.num_frames, -1};
  } else if (version != SPR_VERSION) {
    return refuse("A sprite of version %ld, which ZEB does not know.", version);
  }
  // With at least one frame here and at least one picture in each group, a sprite that passes both
  // checks has a picture to show.
  if (layout.num_frames < 1) return refuse("Refused: the sprite has %ld frames.", layout.num_frames);
  return refuse(nullptr);
}

// One picture's head at the walk's position, its pixels stepped over.
bool next_picture(EntryWalk& w, SprPictureHead& head, int64_t& pixels_at) {
  // Signs are tested before the sizes are multiplied: -4 x -4 would pass as 16 bytes of pixels.
  // The head stays filled in on failure, so check_sprite can tell a negative size from an early
  // end.
  if (!walk_read(w, &head, sizeof head) || head.width < 0 || head.height < 0) return false;
  pixels_at = w.at;
  // Multiplied in 64 bits, since 65536 x 65536 does not fit in 32.
  return walk_skip(w, int64_t(head.width) * head.height);
}

// The whole sprite: every frame and group inside the entry. Counts its pictures.
ListRefusal check_sprite(uint16_t index, const SpriteLayout& layout, int32_t& pictures) {
  EntryWalk w{entry_source(index), layout.frames_at};
  pictures = 0;
  for (int32_t f = 0; f < layout.num_frames; ++f) {
    LeInt32 kind{};
    if (!walk_read(w, &kind, sizeof kind)) return refuse("Refused: frame %ld lies past the entry's end.", f + 1);
    int32_t n = 1;
    // A group holds its picture count, then one interval per picture, then the pictures
    // themselves; a single frame goes straight to its one picture.
    if (kind != SPR_SINGLE) {
      LeInt32 count{};
      if (!walk_read(w, &count, sizeof count)) return refuse("Refused: frame %ld lies past the entry's end.", f + 1);
      n = count;
      if (n < 1) return refuse("Refused: frame %ld is a group of %ld pictures.", f + 1, n);
      if (!walk_skip(w, int64_t(n) * SPR_INTERVAL_BYTES))
        return refuse("Refused: frame %ld lies past the entry's end.", f + 1);
    }
    for (int32_t i = 0; i < n; ++i) {
      SprPictureHead head{};
      int64_t pixels_at = 0;
      if (!next_picture(w, head, pixels_at))
        return refuse(head.width < 0 || head.height < 0 ? "Refused: frame %ld has a picture of a negative size."
                                                        : "Refused: frame %ld lies past the entry's end.",
                      f + 1);
      // Tested before the increment, which would overflow at this value.
      if (pictures == INT32_MAX) return refuse("Refused: more than %ld pictures.", INT32_MAX);
      ++pictures;
    }
  }
  return refuse(nullptr);
}

// The finder passed to step_through_pictures receives only an index and a number, so the layout
// reaches it through this variable.
SpriteLayout shown;  // the layout of the sprite the view shows

// Finds a picture by walking from the first frame on every call, as pictures differ in size and
// there is no table of offsets. Numbers start at 0: with a single frame, a group of three and
// another single, number 2 is the group's second picture. The results of the reads are ignored
// because check_sprite has already made the same walk to the end.
void find_sprite_picture(uint16_t index, int32_t number, ListedPicture& picture) {
  EntryWalk w{entry_source(index), shown.frames_at};
  int32_t seen = 0;
  for (int32_t f = 0; f < shown.num_frames; ++f) {
    LeInt32 kind{};
    walk_read(w, &kind, sizeof kind);
    int32_t n = 1;
    if (kind != SPR_SINGLE) {
      LeInt32 count{};
      walk_read(w, &count, sizeof count);
      n = count;
      walk_skip(w, int64_t(n) * SPR_INTERVAL_BYTES);
    }
    for (int32_t i = 0; i < n; ++i, ++seen) {
      SprPictureHead head{};
      int64_t pixels_at = 0;
      next_picture(w, head, pixels_at);
      if (seen == number) {
        picture.at = pixels_at;
        picture.width = head.width;
        picture.height = head.height;
        picture.transparent = shown.transparent;
        picture.palette_at = shown.palette_at;
        return;
      }
    }
  }
}

}  // namespace

void view_spr(uint16_t index) {
  SpriteLayout layout{};
  int32_t pictures = 0;
  ListRefusal refusal = read_layout(index, layout);
  // Runs only after read_layout succeeds, because it starts from the frame offset and count found
  // there.
  if (!refusal.line) refusal = check_sprite(index, layout, pictures);
  if (refusal.line) {
    say_list_refused(refusal);
    return;
  }
  // Must be set before the stepping starts, as find_sprite_picture reads it on each call.
  shown = layout;
  step_through_pictures(index, pictures, find_sprite_picture);
}
