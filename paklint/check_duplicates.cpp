// Names used twice. Engines search a pack's directory from its first entry and serve the
// first match: a later entry with the same name is never loaded. Darkplaces ignores case,
// so there a later entry whose name differs only in case is never loaded either.
#include <algorithm>
#include <numeric>
#include <string_view>

#include "paklint/paklint.h"

namespace {

std::string_view name_view(const LintEntry& e) { return {reinterpret_cast<const char*>(e.name), e.name_length}; }

char fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool folded_less(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return uint8_t(fold(x)) < uint8_t(fold(y)); });
}

bool folded_equal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace

void check_duplicates(LintPack& pack) {
  const auto& entries = pack.entries;
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // Names equal but for case side by side; inside, equal names together, each in
  // directory order.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const std::string_view x = name_view(entries[a]), y = name_view(entries[b]);
    if (folded_less(x, y)) return true;
    if (folded_less(y, x)) return false;
    if (x != y) return x < y;
    return a < b;
  });
  for (size_t start = 0; start < order.size();) {
    size_t end = start + 1;
    size_t first = order[start];  // the group's entry that comes first in the directory
    while (end < order.size() && folded_equal(name_view(entries[order[start]]), name_view(entries[order[end]]))) {
      first = std::min(first, order[end]);
      ++end;
    }
    if (entries[first].name_length == 0) {  // reported as name-empty
      start = end;
      continue;
    }
    size_t exact_first = first;  // the first entry with exactly the name at hand
    for (size_t k = start; k < end; ++k) {
      const size_t at = order[k];
      const bool starts_exact = k == start || name_view(entries[order[k - 1]]) != name_view(entries[at]);
      if (starts_exact) exact_first = at;
      if (!starts_exact) {
        add_problem(pack, "duplicate", Severity::error, int64_t(at),
                    "index " + std::to_string(exact_first) +
                        " has the same name and comes first, so engines serve that entry: this one is never loaded");
      } else if (at != first) {
        add_problem(pack, "duplicate-case", Severity::error, int64_t(at),
                    "index " + std::to_string(first) + " (" + printable_bytes(entry_name(entries[first])) +
                        ") has the same name but for case and comes first: darkplaces, which ignores case, serves "
                        "that entry for both names and never loads this one");
      }
    }
    start = end;
  }
}
