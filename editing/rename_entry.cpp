#include "editing/editing.h"

// To come: read a new name for the entry and write the directory back.
void rename_entry(uint16_t) {}
