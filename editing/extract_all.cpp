#include "editing/editing.h"

// To come: ask for a directory, then write every entry under it by its path.
void extract_all() {}
