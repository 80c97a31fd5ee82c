// Bytes of the file that neither the header, the directory nor any entry's data covers:
// padding some tools add between entries, space a removal left behind, or another
// format's records (a pack that is also a ZIP archive keeps them there).
#include <algorithm>

#include "paklint/paklint.h"

namespace {

struct Span {
  uint64_t start, end;
};

// Whether the gap starts with a ZIP record's signature (a member, the central directory,
// its end, or a zip64 end record).
bool starts_zip_record(PakSource& source, const Span& gap) {
  if (gap.end - gap.start < 4) return false;
  uint8_t mark[4];
  if (!read_source(source, gap.start, mark, sizeof mark)) return false;
  if (mark[0] != 'P' || mark[1] != 'K') return false;
  return (mark[2] == 3 && mark[3] == 4) || (mark[2] == 1 && mark[3] == 2) || (mark[2] == 5 && mark[3] == 6) ||
         (mark[2] == 6 && mark[3] == 6);
}

constexpr size_t GAPS_LOOKED_INTO = 16;

}  // namespace

void check_dead_space(LintPack& pack) {
  PakSource& source = *pack.source;
  const uint64_t size = source.size;
  std::vector<Span> covered;
  covered.reserve(pack.entries.size() + 2);
  covered.push_back({0, std::min<uint64_t>(size, sizeof(PackHeader))});
  covered.push_back({uint64_t(pack.dir_offset), uint64_t(pack.dir_offset) + uint64_t(pack.dir_length)});
  // An entry that runs past the end still owns what lies inside the file; an offset past
  // 2 GiB counts as darkplaces reads it, unsigned.
  for (const LintEntry& e : pack.entries) {
    const uint64_t at = e.in_file_unsigned ? uint64_t(uint32_t(e.file_pos)) : uint64_t(e.file_pos);
    if ((e.file_pos >= 0 || e.in_file_unsigned) && e.file_len > 0 && at < size)
      covered.push_back({at, std::min<uint64_t>(size, at + uint64_t(e.file_len))});
  }
  std::sort(covered.begin(), covered.end(), [](const Span& a, const Span& b) { return a.start < b.start; });

  std::vector<Span> gaps;
  uint64_t dead = 0, reached = 0;
  for (const Span& s : covered) {
    if (s.start > reached) gaps.push_back({reached, s.start});
    reached = std::max(reached, s.end);
  }
  if (size > reached) gaps.push_back({reached, size});
  if (gaps.empty()) return;
  Span largest = gaps[0];
  for (const Span& g : gaps) {
    dead += g.end - g.start;
    if (g.end - g.start > largest.end - largest.start) largest = g;
  }
  bool padding = true;  // every gap under 4 bytes, ending on a multiple of 4: alignment
  for (const Span& g : gaps) padding &= g.end - g.start < 4 && g.end % 4 == 0 && g.end < size;
  bool zip = false;
  for (size_t i = 0; i < gaps.size() && i < GAPS_LOOKED_INTO && !zip; ++i) zip = starts_zip_record(source, gaps[i]);

  std::string message = count_text(dead) + (dead == 1 ? " byte" : " bytes") + " in " + count_text(gaps.size()) +
                        (gaps.size() == 1 ? " gap" : " gaps") + " belong to no entry, the header or the directory";
  if (gaps.size() > 1)
    message += " (the largest: " + count_text(largest.end - largest.start) + " bytes at offset " +
               std::to_string(largest.start) + ")";
  else
    message += " (at offset " + std::to_string(largest.start) + ")";
  if (padding) message += "; they pad entries to offsets that are multiples of 4";
  if (zip) message += "; they hold ZIP records, so the file is also a ZIP archive";
  message += ": engines ignore them; a rebuild drops them";
  add_problem(pack, "dead-space", Severity::warning, NO_ENTRY, message);
}
