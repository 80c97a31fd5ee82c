#include "browser/browse.h"

#include "browser/pack_info.h"
#include "dialog/text_screens.h"
#include "editing/editing.h"
#include "platform/pc.h"
#include "support/primitives.h"
#include "browser/view_entry.h"

namespace {

namespace key {
constexpr uint8_t ESCAPE = 0x01;
constexpr uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F;
constexpr uint8_t F6 = 0x40, F7 = 0x41, F8 = 0x42, F9 = 0x43, F10 = 0x44;
constexpr uint8_t HOME = 0x47, UP = 0x48, PGUP = 0x49, LEFT = 0x4B, RIGHT = 0x4D;
constexpr uint8_t END = 0x4F, DOWN = 0x50, PGDN = 0x51;
}  // namespace key

// The first list entry after a removal: back to the start unless the view showed the
// end of the list, where it stays at the (new) end.
uint16_t top_after_removal(uint16_t top) {
  const uint16_t count = pack_state.count;
  if (count <= LIST_ROWS || count - LIST_ROWS > top) return 0;
  return uint16_t(count - LIST_ROWS);
}

}  // namespace

void browse() {
  uint16_t top = 0, cursor_row = 4;
  set_text_mode();
  hide_cursor();
  redraw_screen(top, cursor_row);
  // A read-only file says so on the information screen and at each edit; a pack that
  // another program is editing is said at once, since the user may expect to edit it.
  if (pack_state.access == PACK_IN_USE) {
    open_dialog();
    cputs("\r\n  Another program is editing this pack, so ZEB has opened it read-only:");
    cputs("\r\n  it can be viewed and extracted, not changed.\r\n\r\n  Press a key");
    discard_key();
    redraw_screen(top, cursor_row);
  }

  // Printable keys build a search text; the bar goes to the first entry from it on
  // whose name holds the text. Enter finds the next, Backspace edits, Esc clears.
  char search[SEARCH_TEXT_BYTES + 1] = {};
  uint16_t search_length = 0;
  for (;;) {
    if (!kbhit()) continue;
    const uint16_t pressed = read_key();
    const uint8_t code = uint8_t(pressed >> 8), character = uint8_t(pressed);
    const uint16_t selected = uint16_t(top + cursor_row);
    const bool on_entry = selected < pack_state.count;
    const uint16_t count = pack_state.count;
    const bool printable = character >= 0x20 && character < 0x7F;
    const bool searching = search_length > 0;
    if (printable || (searching && (character == '\r' || character == '\b' || code == key::ESCAPE))) {
      uint16_t from = selected;
      if (printable && search_length < SEARCH_TEXT_BYTES) search[search_length++] = char(character);
      if (character == '\b') search[--search_length] = '\0';
      if (code == key::ESCAPE) search_length = 0;
      if (character == '\r') from = uint16_t(selected + 1);
      search[search_length] = '\0';
      const int16_t found = search_length > 0 && count > 0 ? find_entry_containing(search, from % count) : -1;
      if (found >= 0 && uint16_t(found) != selected) {
        select_entry(uint16_t(found), top, cursor_row);
        draw_list(top, cursor_row);
      }
      show_search_text(search);
      continue;
    }
    switch (code) {
      case key::ESCAPE:
        return;
      case key::F1:
        if (!on_entry) break;
        extract_entry(selected, 0, 0);
        redraw_screen(top, cursor_row);
        break;
      case key::F2:
        extract_all();
        redraw_screen(top, cursor_row);
        break;
      case key::F3:
        if (!on_entry) break;
        remove_entry(selected);
        top = top_after_removal(top);
        redraw_screen(top, cursor_row);
        break;
      case key::F4:
        import_file();
        redraw_screen(top, cursor_row);
        break;
      case key::F5:
        if (!on_entry) break;
        view_entry(selected);
        redraw_screen(top, cursor_row);
        break;
      case key::F6:
        show_pack_info();
        redraw_screen(top, cursor_row);
        break;
      case key::F7:
        rebuild_pack();
        redraw_screen(top, cursor_row);
        break;
      case key::F8:
        if (!on_entry) break;
        rename_entry(selected);
        redraw_screen(top, cursor_row);
        break;
      case key::F9:  // no operation of its own
        redraw_screen(top, cursor_row);
        break;
      case key::F10:
        show_help();
        redraw_screen(top, cursor_row);
        break;
      case key::HOME:
        top = 0;
        draw_list(top, cursor_row);
        break;
      case key::UP:
        // The list scrolls under the bar; the bar moves only at the list's start.
        if (top > 0) {
          --top;
        } else if (cursor_row > 0) {
          --cursor_row;
        } else {
          break;
        }
        draw_list(top, cursor_row);
        break;
      case key::PGUP:
        top = top > LIST_ROWS ? uint16_t(top - LIST_ROWS) : 0;
        draw_list(top, cursor_row);
        break;
      case key::LEFT:
        if (cursor_row == 0) break;
        --cursor_row;
        draw_list(top, cursor_row);
        break;
      case key::RIGHT:
        if (cursor_row >= LIST_ROWS - 1) break;
        ++cursor_row;
        draw_list(top, cursor_row);
        break;
      case key::END:
        if (count <= LIST_ROWS) break;
        top = uint16_t(count - LIST_ROWS);
        draw_list(top, cursor_row);
        break;
      case key::DOWN:
        // A short list does not scroll, and Down leaves its bar alone (Right moves it).
        if (count <= LIST_ROWS) break;
        if (top < count - LIST_ROWS) {
          ++top;
        } else if (cursor_row < LIST_ROWS - 1) {
          ++cursor_row;
        } else {
          break;
        }
        draw_list(top, cursor_row);
        break;
      case key::PGDN:
        if (count <= LIST_ROWS) break;
        top = top + 2 * LIST_ROWS < count ? uint16_t(top + LIST_ROWS) : uint16_t(count - LIST_ROWS);
        draw_list(top, cursor_row);
        break;
      default:  // every other key does nothing
        break;
    }
    if (search_length > 0) show_search_text(search);
  }
}
