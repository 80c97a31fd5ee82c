// The report for a person: per pack a summary line, then one line per problem (its code,
// the engine families it affects, where and why), errors before warnings, in colour when asked (standard output is a terminal). Names and paths
// from outside are printed with printable_bytes, so no byte of a pack reaches the
// terminal as a control sequence.
#include "paklint/paklint.h"

namespace {

const char* const BOLD = "\033[1m";
const char* const RED = "\033[1;31m";
const char* const YELLOW = "\033[33m";
const char* const GREEN = "\033[32m";
const char* const PLAIN = "\033[0m";

std::string counted(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

std::string report_text(const std::vector<PackReport>& reports, bool colour) {
  const auto paint = [&](const char* style, const std::string& text) {
    return colour ? style + text + PLAIN : text;
  };
  std::string out;
  for (const PackReport& r : reports) {
    size_t errors = 0, warnings = 0;
    for (const Problem& p : r.problems) (p.severity == Severity::error ? errors : warnings)++;
    out += paint(BOLD, printable_bytes(r.path)) + ": ";
    if (r.unreadable && r.entries == 0)
      out += "could not be read";
    else
      out += counted(size_t(r.entries), "entry", "entries");
    if (errors == 0 && warnings == 0) {
      out += ", " + paint(GREEN, "no problems") + "\n";
      continue;
    }
    if (errors) out += ", " + paint(RED, counted(errors, "error", "errors"));
    if (warnings) out += ", " + paint(YELLOW, counted(warnings, "warning", "warnings"));
    out += "\n";
    for (const Problem& p : r.problems) {
      out += "  " + (p.severity == Severity::error ? paint(RED, "error  ") : paint(YELLOW, "warning")) + " " + p.code +
             " (" + engines_text(p.engines, ", ") + "): ";
      if (p.entry != NO_ENTRY) out += "index " + std::to_string(p.entry) + " \"" + printable_bytes(p.name) + "\": ";
      out += p.message + "\n";
    }
  }
  return out;
}
