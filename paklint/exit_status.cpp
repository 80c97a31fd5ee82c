// The exit status for a run over these packs: the worst of them decides.
#include <algorithm>

#include "paklint/paklint.h"

int exit_status(const std::vector<PackReport>& reports) {
  int status = 0;
  for (const PackReport& r : reports) {
    if (r.unreadable) return 3;
    for (const Problem& p : r.problems) status = std::max(status, p.severity == Severity::error ? 2 : 1);
  }
  return status;
}
