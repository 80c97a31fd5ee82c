#include "browser/browse.h"

// To come: the entry list with its selection bar and the function keys' operations,
// until Escape.
void browse() {}
