#include "editing/editing.h"

// To come: read a path and a name, append the file's data and a new directory entry.
void import_file() {}
