#include "editing/editing.h"

// To come: confirm, then take the entry out of the directory and write it back.
void remove_entry(uint16_t) {}
