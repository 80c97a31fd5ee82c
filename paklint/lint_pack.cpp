// Runs every check on one pack, in order: the header, the directory, the names, where the
// data lies, the space nothing covers, and the headers of the entries' contents. A pack
// that cannot be read, or whose read fails part-way, is reported as unreadable.
#include "paklint/paklint.h"

void lint_pack(PakSource& source, PackReport& report, uint64_t max_entries) {
  LintPack pack;
  pack.source = &source;
  pack.report = &report;
  if (check_pack_header(pack) && read_directory(pack, max_entries)) {
    check_names(pack);
    check_duplicates(pack);
    check_data_ranges(pack);
    check_dead_space(pack);
    check_contents(pack);
  }
  if (source.failed) {
    report.unreadable = true;
    add_problem(pack, "unreadable", Severity::error, NO_ENTRY, "the file could not be read to the end: " + source.error);
  }
  sort_problems(report);
}

PackReport lint_pack_file(const std::string& path, size_t window_bytes) {
  PackReport report;
  report.path = path;
  PakSource source;
  std::string error;
  if (!open_file_source(path, source, error, window_bytes)) {
    report.unreadable = true;
    report.problems.push_back(
        {"unreadable", Severity::error, BOTH_ENGINES, NO_ENTRY, false, {}, "cannot be read: " + error});
    return report;
  }
  lint_pack(source, report);
  close_source(source);
  return report;
}

PackReport lint_pack_memory(const uint8_t* data, size_t size, const std::string& path) {
  PackReport report;
  report.path = path;
  PakSource source;
  open_memory_source(data, size, source);
  lint_pack(source, report);
  return report;
}
