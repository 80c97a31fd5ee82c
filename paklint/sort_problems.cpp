// The order both reports list problems in: errors, then warnings; in each, the pack's own
// problems first, then the entries' by index, each entry's in the order they were found.
#include <algorithm>

#include "paklint/paklint.h"

void sort_problems(PackReport& report) {
  std::stable_sort(report.problems.begin(), report.problems.end(), [](const Problem& a, const Problem& b) {
    if (a.severity != b.severity) return a.severity == Severity::error;
    return a.entry < b.entry;
  });
}
