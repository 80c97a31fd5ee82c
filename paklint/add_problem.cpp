// Adds one problem to the report of the pack being read; an entry's problems carry its
// name as stored.
#include "paklint/paklint.h"

void add_problem(LintPack& pack, const char* code, Severity severity, int64_t entry, const std::string& message) {
  add_problem_for(pack, code, severity, problem_code(code).engines, entry, message);
}

void add_problem_for(LintPack& pack, const char* code, Severity severity, Engines engines, int64_t entry,
                     const std::string& message) {
  Problem problem{code, severity, engines, entry, false, {}, message};
  if (entry != NO_ENTRY && size_t(entry) < pack.entries.size()) {
    problem.has_name = true;
    problem.name = entry_name(pack.entries[size_t(entry)]);
  }
  pack.report->problems.push_back(std::move(problem));
}
