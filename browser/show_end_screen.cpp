#include "browser/show_end_screen.h"

// To come: close the pack, set text mode 3, show needed\zebend.bin and put the cursor
// at column 1 of row 25.
void show_end_screen() {}
