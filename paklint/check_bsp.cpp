// A map: engines read its first four bytes as the version and load 29 (the game's) or
// the larger-limit "BSP2" (also written "2PSB" by early tools).
#include <algorithm>
#include <cstring>

#include "paklint/paklint.h"

void check_bsp(LintPack& pack, size_t index) {
  const LintEntry& entry = pack.entries[index];
  LeInt32 version{};
  if (uint64_t(entry.file_len) < sizeof version) {
    add_problem(pack, "bsp-version", Severity::error, int64_t(index),
                "the entry has " + bytes_text(uint64_t(entry.file_len)) + ", too few for a map's version");
    return;
  }
  if (!read_source(*pack.source, uint64_t(entry.file_pos), &version, sizeof version)) return;
  if (version.get() == BSP_VERSION || std::memcmp(version.b, "BSP2", 4) == 0 || std::memcmp(version.b, "2PSB", 4) == 0) return;
  const std::string mark(reinterpret_cast<const char*>(version.b), 4);
  const bool text = std::all_of(mark.begin(), mark.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
  add_problem(pack, "bsp-version", Severity::error, int64_t(index),
              (text ? "\"" + mark + "\"" : "version " + std::to_string(version.get())) +
                  ": Quake engines load version 29 or BSP2 and stop with an error on this map");
}
