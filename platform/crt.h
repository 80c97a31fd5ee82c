// A text device on the host terminal itself, for a program that does not use the
// emulated screen (MORLISK): it writes at the cursor in the current colours, wraps at
// column 80 and keeps going down. Colours and cursor moves are ANSI sequences when
// standard output is a terminal; otherwise the text alone goes out. Texts are CP437
// and leave as UTF-8. Rows count from 1 at the program's start and never scroll back,
// so a row noted earlier can be returned to.
#pragma once

void crt_write(const char* text);  // "\n" ends a line (CR LF); "\r" goes to column 1
void crt_text_color(int color);       // 0-15, the VGA's text colours
void crt_text_background(int color);  // 0-7
int crt_wherex();
int crt_wherey();
void crt_gotoxy(int x, int y);  // only rows already written to can be reached
void crt_hide_cursor();
void crt_show_cursor();
bool crt_is_terminal();
void crt_reset();  // colours back to the terminal's own, cursor shown (at the end of a run)
