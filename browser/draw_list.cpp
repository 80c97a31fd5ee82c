#include "browser/browse.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "support/primitives.h"

void draw_list(uint16_t top, uint16_t cursor_row) {
  wait_retrace();
  window(1, LIST_FIRST_ROW, 80, LIST_FIRST_ROW + LIST_ROWS - 1);
  clrscr();
  window(1, 1, 80, 25);

  // A short pack is shown whole from its first entry; a longer one from `top`.
  const uint16_t count = pack_state.count;
  const uint16_t first = count < LIST_ROWS ? 0 : top;
  const uint16_t shown = count < LIST_ROWS ? count : LIST_ROWS;
  for (uint16_t i = 0; i < shown; ++i) {
    const uint16_t index = uint16_t(first + i);
    if (index >= count) break;
    const PackEntry& entry = pack_state.entries[index];
    const int row = LIST_FIRST_ROW + i;
    gotoxy(1, row);
    // A name that fills its whole field has no terminator; it ends with the field.
    cprintf(" %3d. %.*s", index + 1, int(entry_name_length(entry)), entry.name);
    gotoxy(57, row);
    cprintf("%8.0f", double(entry.file_len));
    gotoxy(67, row);
    print_type_label(pack_state.types[index]);
  }

  gotoxy(1, LIST_FIRST_ROW + cursor_row);
  textcolor(14);
  cputs("»"_cp437);
  textcolor(15);
  highlight_row(uint16_t(LIST_FIRST_ROW - 1 + cursor_row));
  hide_cursor();
}
