// Adds one problem to the report of the pack being read; an entry's problems carry its
// name as stored.
#include "paklint/paklint.h"

void add_problem(LintPack& pack, const char* code, Severity severity, int64_t entry, const std::string& message) {
  Problem problem{code, severity, entry, false, {}, message};
  if (entry != NO_ENTRY && size_t(entry) < pack.entries.size()) {
    problem.has_name = true;
    problem.name = entry_name(pack.entries[size_t(entry)]);
  }
  pack.report->problems.push_back(std::move(problem));
}
