// Names used twice. The original engine searches a pack's directory from its first entry
// and serves the first exact match. Darkplaces files the directory sorted by name ignoring
// case (an equal name goes after those already filed) and binary-searches it, so of names
// equal but for case it serves one entry for all, and which one depends on where the
// search lands, that is on the whole directory. Both searches are done here as the
// engines do them.
#include <algorithm>
#include <numeric>
#include <string_view>

#include "paklint/paklint.h"

namespace {

// Darkplaces keeps at most 55 bytes of a name.
constexpr size_t DARKPLACES_NAME_BYTES = ENTRY_NAME_BYTES - 1;

std::string_view name_view(const LintEntry& e) { return {reinterpret_cast<const char*>(e.name), e.name_length}; }
std::string_view darkplaces_name(const LintEntry& e) {
  return name_view(e).substr(0, std::min<size_t>(e.name_length, DARKPLACES_NAME_BYTES));
}

uint8_t fold(char c) { return uint8_t(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c); }

// strcasecmp's order: bytes compared as unsigned after ASCII letters are lowered.
int folded_compare(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace

void check_duplicates(LintPack& pack) {
  const auto& entries = pack.entries;
  // Darkplaces' filing: sorted ignoring case, equal names in directory order.
  std::vector<size_t> filed(entries.size());
  std::iota(filed.begin(), filed.end(), size_t(0));
  std::stable_sort(filed.begin(), filed.end(), [&](size_t a, size_t b) {
    return folded_compare(darkplaces_name(entries[a]), darkplaces_name(entries[b])) < 0;
  });
  // Its lookup of a name: the entry its binary search lands on.
  const auto darkplaces_serves = [&](std::string_view name) {
    int64_t left = 0, right = int64_t(filed.size()) - 1;
    while (left <= right) {
      const int64_t middle = (left + right) / 2;
      const int diff = folded_compare(darkplaces_name(entries[filed[size_t(middle)]]), name);
      if (diff == 0) return filed[size_t(middle)];
      if (diff > 0)
        right = middle - 1;
      else
        left = middle + 1;
    }
    return entries.size();
  };

  // Groups of names equal but for case, side by side; inside, equal names together, each
  // in directory order.
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const std::string_view x = name_view(entries[a]), y = name_view(entries[b]);
    const int folded = folded_compare(x, y);
    if (folded != 0) return folded < 0;
    if (x != y) return x < y;
    return a < b;
  });
  for (size_t start = 0; start < order.size();) {
    size_t end = start + 1;
    while (end < order.size() && folded_compare(name_view(entries[order[start]]), name_view(entries[order[end]])) == 0)
      ++end;
    if (end - start == 1 || entries[order[start]].name_length == 0) {  // alone, or reported as name-empty
      start = end;
      continue;
    }
    const size_t served = darkplaces_serves(darkplaces_name(entries[order[start]]));
    const std::string served_text =
        served < entries.size() ? "index " + std::to_string(served) + " (" + printable_bytes(entry_name(entries[served])) + ")"
                                : "none of them";
    size_t exact_first = 0;  // the first entry with exactly the name at hand
    bool exact_served = false;  // whether darkplaces serves an entry of that exact name
    for (size_t k = start; k < end; ++k) {
      const size_t at = order[k];
      const bool starts_exact = k == start || name_view(entries[order[k - 1]]) != name_view(entries[at]);
      if (starts_exact) {
        exact_first = at;
        exact_served = false;
        for (size_t j = k; j < end && name_view(entries[order[j]]) == name_view(entries[at]); ++j)
          exact_served |= order[j] == served;
        if (!exact_served)
          add_problem(pack, "duplicate-case", Severity::error, int64_t(at),
                      served_text +
                          " has the same name but for case: darkplaces, which ignores case, serves that entry for "
                          "every case of the name and never loads this one (the original engine serves each by its "
                          "exact name)");
      } else {
        add_problem(pack, "duplicate", Severity::error, int64_t(at),
                    "index " + std::to_string(exact_first) +
                        " has the same name and comes first: the original engine serves that entry, darkplaces "
                        "serves " +
                        served_text +
                        " (it sorts the directory and searches it by halves, so which copy depends on the whole "
                        "directory); neither loads the other copies");
      }
    }
    start = end;
  }
}
