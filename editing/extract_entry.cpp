#include "editing/editing.h"

// To come: ask for the file (and offer PCX for a graphic), then copy the entry's data out.
void extract_entry(uint16_t, uint16_t, uint16_t) {}
