#include "editing/editing.h"

// To come: copy the entries' data into a new compact pack and open it in place of this one.
void rebuild_pack() {}
