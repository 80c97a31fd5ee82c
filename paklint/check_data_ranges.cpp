// Where each entry's data lies: inside the file, clear of the header and the directory,
// and clear of the other entries' data (or exactly on it, as a pack that stores one file
// under two names does); and whether the directory comes after all of it.
#include <algorithm>

#include "paklint/paklint.h"

namespace {

// Half-open: end is the first byte after the data. The index is kept because sorting loses the
// directory's order.
struct Range {
  uint64_t start, end;
  size_t index;
};

// Ranges that only touch do not overlap: data from 12 to 20 against a directory from 20 fails at
// 20 < 20.
bool overlaps(uint64_t a_start, uint64_t a_end, uint64_t b_start, uint64_t b_end) {
  return a_start < b_end && b_start < a_end;
}

}  // namespace

// Works in two passes. The first judges each entry alone against the file, the header and the
// directory, and collects the ranges of those that have data inside the file. The second sorts
// these ranges and compares them with each other, so an entry refused in the first pass never
// takes part in an overlap report.
void check_data_ranges(LintPack& pack) {
  const uint64_t size = pack.source->size;
  const uint64_t dir_start = uint64_t(pack.dir_offset), dir_end = dir_start + uint64_t(pack.dir_length);
  std::vector<Range> ranges;
  size_t after_directory = 0, first_after = 0;
  for (size_t i = 0; i < pack.entries.size(); ++i) {
    const LintEntry& e = pack.entries[i];
    const std::string where =
        (e.file_len >= 0 ? bytes_text(uint64_t(e.file_len)) : std::to_string(e.file_len) + " bytes") + " at offset " +
        std::to_string(e.file_pos);
    // Tested before in_file so that such an entry gets this one report, limited to ENGINE_QUAKE,
    // and not the general one below. As an example of the cast, -2147483648 becomes 2147483648.
    if (e.in_file_unsigned) {
      add_problem_for(pack, "entry-outside-file", Severity::error, ENGINE_QUAKE, int64_t(i),
                      "the entry's offset " + std::to_string(e.file_pos) +
                          " is negative as the original engine reads it, which serves nothing; darkplaces reads it "
                          "unsigned, " + std::to_string(uint32_t(e.file_pos)) +
                          ", past 2 GiB, and serves the entry's data there");
      continue;
    }
    if (!e.in_file) {
      const std::string why = e.file_pos < 0 || e.file_len < 0
                                  ? " has a negative offset or length"
                                  : " runs past the end of the file at " + std::to_string(size);
      add_problem(pack, "entry-outside-file", Severity::error, int64_t(i),
                  "the entry's data (" + where + ")" + why + ": engines serve what is there, or nothing, not the entry");
      continue;
    }
    const uint64_t start = uint64_t(e.file_pos), end = start + uint64_t(e.file_len);
    // An empty entry has no bytes to share. Kept, one at offset 50 would count as overlapping data
    // from 40 to 60.
    if (e.file_len == 0) continue;
    const bool on_header = overlaps(start, end, 0, sizeof(PackHeader));
    const bool on_directory = overlaps(start, end, dir_start, dir_end);
    if (on_header || on_directory)
      add_problem(pack, "entry-overlaps-header-or-directory", Severity::warning, int64_t(i),
                  "the entry's data (" + where + ") overlaps the " +
                      (on_header && on_directory ? "header and the directory"
                       : on_header               ? "12-byte header"
                                                 : "directory (" + std::to_string(pack.dir_length) + " bytes at offset " +
                                                       std::to_string(pack.dir_offset) + ")") +
                      ": engines serve those bytes as the entry, which is most likely not the file that was packed, "
                      "and an edit that rewrites the directory changes it");
    // Data that begins inside the directory is not counted here; the overlap test above has
    // reported it.
    if (start >= dir_end && pack.dir_length > 0) {
      if (after_directory++ == 0) first_after = i;
    }
    ranges.push_back({start, end, i});
  }

  // Sorted by start, each range is compared with the one reaching furthest before it:
  // every entry that overlaps an earlier-starting one is found, in n log n.
  std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) {
    // Equal ranges end up side by side, the lowest index first, which is what the loop below
    // relies on to name the first entry of a run.
    if (a.start != b.start) return a.start < b.start;
    if (a.end != b.end) return a.end < b.end;
    return a.index < b.index;
  });
  // Both point into ranges, which must not grow or be reordered from here on. The
  // furthest-reaching range need not be the previous one: after 100-200 and 110-120, a range
  // 150-160 is clear of the previous but still overlaps the first.
  const Range* reach = nullptr;
  const Range* previous = nullptr;
  size_t same_first = 0;  // the first entry of a run of equal ranges (sorted by index inside)
  for (const Range& r : ranges) {
    const bool same = previous && previous->start == r.start && previous->end == r.end;
    if (!same) same_first = r.index;
    // An exact copy is reported as shared data only, even when a longer earlier range covers it
    // too.
    if (same) {
      add_problem(pack, "entries-share-data", Severity::warning, int64_t(r.index),
                  "the entry's data is exactly index " + std::to_string(same_first) +
                      "'s: engines serve the same bytes for both names, and a tool that edits one changes both");
    } else if (reach && r.start < reach->end) {
      add_problem(pack, "entries-overlap", Severity::warning, int64_t(r.index),
                  "the entry's data (" + bytes_text(r.end - r.start) + " at offset " + std::to_string(r.start) +
                      ") partly overlaps index " + std::to_string(reach->index) +
                      "'s: engines serve the bytes the directory gives for each, but at least one of them is most "
                      "likely not the file that was packed");
    }
    // Strictly greater, so of several ranges with the same end the first one met stays the one
    // named in reports.
    if (!reach || r.end > reach->end) reach = &r;
    previous = &r;
  }

  // One report for the whole pack, however many entries follow the directory.
  if (after_directory > 0)
    add_problem(pack, "directory-not-at-end", Severity::warning, NO_ENTRY,
                "the data of " + count_text(after_directory) + (after_directory == 1 ? " entry" : " entries") +
                    " (the first: index " + std::to_string(first_after) +
                    ") follows the directory: engines do not mind, but a tool that adds entries where the directory "
                    "lies overwrites them (ZEB adds and removes entries only after a rebuild)");
}
