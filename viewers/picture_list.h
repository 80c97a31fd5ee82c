// The views that show a list of pictures one at a time (a sprite's frames, a WAD file's
// pictures, a map's textures): the walk over an entry's records that checks every size,
// count and offset against the entry before they are used, and the stepping loop.
#pragma once

#include <cstdint>

#include "viewers/picture.h"

// A walk through an entry: each read and step checked against the entry's bytes.
struct EntryWalk {
  PictureSource source;
  int64_t at;  // entry offset of the next byte
};
// `bytes` at the walk's position into `into`, and on past them; false (nothing read)
// when the entry does not hold them all.
bool walk_read(EntryWalk& w, void* into, int64_t bytes);
// On by `bytes` (0 or more); false when that passes the entry's end.
bool walk_skip(EntryWalk& w, int64_t bytes);

// Why a list is not shown: a line printed in the dialog with two figures.
struct ListRefusal {
  const char* line;  // 0 when the list is shown
  long a, b;
};

// One picture of a list, found by the view's own walk.
struct ListedPicture {
  int64_t at;               // entry offset of its first pixel, rows stored top first
  int32_t width, height;
  int16_t transparent;      // a colour not drawn, -1 none
  int64_t palette_at;       // entry offset of 256 8-bit red, green, blue triples; -1: ZEB's palette
  const char* name;         // drawn below the picture; 0 for none
  uint16_t name_length;
};

// Picture `number` (from 0) of the checked entry `index`; `name` may point at storage
// of the finder's own that lasts until its next call.
using FindPicture = void (*)(uint16_t index, int32_t number, ListedPicture& picture);

// Pictures 0 to count - 1 (count 1 or more) in mode 13h from the top-left, the first at
// once: + (main keyboard or keypad) the next, - the previous, any other key back to
// text mode. A picture larger than its room is reduced to fit; a named one leaves the
// bottom line for its name.
void step_through_pictures(uint16_t index, int32_t count, FindPicture find);

// Says in the dialog why the list is not shown, and waits for a key.
void say_list_refused(const ListRefusal& refusal);
