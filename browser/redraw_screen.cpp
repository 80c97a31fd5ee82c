/*
 * Repaints the whole screen, background first because the list goes over it.
 */
#include "browser/browse.h"
#include "dialog/text_screens.h"
#include "support/primitives.h"

void redraw_screen(uint16_t top, uint16_t cursor_row) {
  wait_retrace();
  show_background();
  draw_list(top, cursor_row);
  hide_cursor();
}
