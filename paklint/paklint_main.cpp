// The command line: paklint [--json] [--engine=quake|darkplaces] PACK... ; --help and
// --version as the other programs.
// Each pack is read and reported in turn; the exit status is that of exit_status, or 4
// when the command line is wrong or the report cannot be written.
#include <cstdio>
#include <string>
#include <vector>

#include "paklint/paklint.h"

#ifndef PAKLINT_VERSION
// A build may define its own version, but it must be a string literal, since --version joins it to
// the text around it at compile time.
#define PAKLINT_VERSION "2.0"
#endif

namespace {

// One above the highest value exit_status gives, so a script can tell a bad command line or failed
// output from a verdict on a pack.
constexpr int STATUS_USAGE = 4;

void print_usage(std::FILE* to) {
  std::fputs(
      "Usage: paklint [--json] [--engine=quake|darkplaces] PACK...\n"
      "Reads each Quake pack and reports what would make an engine refuse it, serve the wrong\n"
      "data or fail at run time. It reads the directory and the headers of known entry types\n"
      "and never writes to a pack.\n\n"
      "  --json      one JSON document instead of the text report\n"
      "  --engine=quake|darkplaces\n"
      "              report only the problems that affect that engine family (quake: id's\n"
      "              original engine and the ports that keep its loader, such as quakespasm),\n"
      "              and give its exit status\n"
      "  --help      this text\n"
      "  --version   the version\n"
      "  --          ends the options (a pack named like an option follows)\n\n"
      "Exit status: 0 no problem, 1 warnings only, 2 any error, 3 a pack could not be read,\n"
      "4 a wrong command line or a report that could not be written.\n\n"
      "Problems (severity, code, the engine families it usually affects, meaning):\n",
      to);
  // The rows come straight from PROBLEM_CODES, so a new code appears in the help without a change
  // here.
  for (size_t i = 0; i < PROBLEM_CODE_COUNT; ++i) {
    const ProblemCode& c = PROBLEM_CODES[i];
    // The widths fit the longest values: "entry-overlaps-header-or-directory" has 34 characters
    // and "quake,darkplaces" has 16. A longer code would push its row out of line.
    std::fprintf(to, "  %-7s  %-35s %-17s %s\n", c.severity == Severity::error ? "error" : "warning", c.code,
                 engines_text(c.engines, ",").c_str(), c.meaning);
  }
}

// fwrite may only fill the buffer, so a full disk can show up no sooner than the flush; both
// results are needed.
bool write_out(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

}  // namespace

// The whole command line is parsed before the first pack is opened, so a wrong option after a pack
// name still stops the run with no report.
int paklint_main(int argc, char** argv) {
  bool json = false, options = true;
  Engines engines = BOTH_ENGINES;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // After this, options is false and each later argument is a pack, even a second "--".
    if (options && a == "--") {
      options = false;
    } else if (options && a == "--json") {
      json = true;
    } else if (options && a.rfind("--engine=", 0) == 0) {
      // An empty value also gives 0 and is refused. When the option is repeated, the last one
      // counts.
      engines = engine_named(a.substr(9));
      if (engines == 0) {
        std::fprintf(stderr, "paklint: --engine takes quake or darkplaces, not %s\n", printable_bytes(a.substr(9)).c_str());
        return STATUS_USAGE;
      }
    } else if (options && a == "--help") {
      print_usage(stdout);
      return std::fflush(stdout) == 0 ? 0 : STATUS_USAGE;
    } else if (options && a == "--version") {
      return write_out("paklint " PAKLINT_VERSION "\n") ? 0 : STATUS_USAGE;
    } else if (options && a.size() > 1 && a[0] == '-') {
      // A lone "-" is not an option here: it falls through and is taken as a pack's path.
      std::fprintf(stderr, "paklint: unknown option %s (see --help)\n", printable_bytes(a).c_str());
      return STATUS_USAGE;
    } else {
      paths.push_back(a);
    }
  }
  if (paths.empty()) {
    print_usage(stderr);
    return STATUS_USAGE;
  }
  const bool colour = !json && output_is_terminal();
  std::vector<PackReport> reports;
  for (const std::string& path : paths) {
    reports.push_back(lint_pack_file(path));
    // Filtering before the report is written and before exit_status keeps the two in agreement.
    // The unreadable flag is untouched, so such a pack still gives status 3.
    limit_to_engines(reports.back(), engines);
    // Text goes out pack by pack, so a long run shows its progress.
    if (!json && !write_out(report_text({reports.back()}, colour))) {
      // The run ends at the first failed write, and the packs that remain are not read.
      std::fprintf(stderr, "paklint: the report could not be written\n");
      return STATUS_USAGE;
    }
  }
  // JSON is one document, so it has to wait until the last pack has been read.
  if (json && !write_out(report_json(reports))) {
    std::fprintf(stderr, "paklint: the report could not be written\n");
    return STATUS_USAGE;
  }
  return exit_status(reports);
}
