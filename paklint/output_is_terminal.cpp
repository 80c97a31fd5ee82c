// Whether standard output is a terminal (the text report is coloured there, unless the
// NO_COLOR convention asks otherwise). The one call PAKLINT makes beyond the C++ library.
#include <unistd.h>

#include <cstdlib>

#include "paklint/paklint.h"

bool output_is_terminal() {
  const char* no_color = std::getenv("NO_COLOR");
  return isatty(STDOUT_FILENO) && !(no_color && *no_color);
}
