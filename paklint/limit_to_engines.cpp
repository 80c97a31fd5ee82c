// --engine: a report of the problems that affect one engine family, so that its exit
// status is that family's too.
#include <algorithm>

#include "paklint/paklint.h"

void limit_to_engines(PackReport& report, Engines engines) {
  report.problems.erase(std::remove_if(report.problems.begin(), report.problems.end(),
                                       [&](const Problem& p) { return (p.engines & engines) == 0; }),
                        report.problems.end());
}
