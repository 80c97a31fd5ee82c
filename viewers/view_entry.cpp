#include "viewers/view_entry.h"

// To come: show graphics, text images and models, play sounds, by the entry's type.
void view_entry(uint16_t) {}
