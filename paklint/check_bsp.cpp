// A map: engines read its first four bytes as the version and load 29 (the game's) or
// the larger-limit "BSP2" (also written "2PSB" by early tools); darkplaces also loads 30
// (Half-Life's). Then a table of 15 lumps, each an offset and a length inside the map,
// which darkplaces checks ("invalid lump") and the original engine does not; both check
// that each lump of records is a whole number of them ("funny lump size").
#include <algorithm>
#include <cstring>

#include "paklint/paklint.h"

namespace {

// The lumps of formats/bsp.h by name, in their order.
const char* const LUMP_NAMES[BSP_LUMPS] = {"entities", "planes",   "textures", "vertices",     "visibility",
                                           "nodes",    "texinfo",  "faces",    "lighting",     "clipnodes",
                                           "leaves",   "marksurfaces", "edges", "surfedges", "models"};
// The lumps a world cannot be without: the engines index them from the first model on
// (darkplaces stops with an error on most, and crashes on empty leaves, edges or models).
constexpr bool REQUIRED[BSP_LUMPS] = {false, true, false, true, false, true, true, true,
                                      false, false, true, false, true, true, true};

void check_lumps(LintPack& pack, size_t index, const uint32_t (&records)[BSP_LUMPS]) {
  const LintEntry& entry = pack.entries[index];
  const uint64_t length = uint64_t(entry.file_len);
  if (length < sizeof(BspHeader)) {
    add_problem(pack, "bsp-lumps", Severity::error, int64_t(index),
                "the map has " + bytes_text(length) +
                    ", fewer than the 124 of its version and lump table: engines read the table past the map");
    return;
  }
  BspHeader h{};
  if (!read_source(*pack.source, uint64_t(entry.file_pos), &h, sizeof h)) return;
  std::string outside, empty, funny;
  for (int i = 0; i < BSP_LUMPS; ++i) {
    const int64_t at = h.lumps[i].offset.get(), n = h.lumps[i].length.get();
    if (at < 0 || n < 0 || uint64_t(at) + uint64_t(n) > length)
      outside += (outside.empty() ? "" : ", ") + std::string(LUMP_NAMES[i]) + " (" + std::to_string(n) +
                 " bytes at " + std::to_string(at) + ")";
    else if (n == 0 && REQUIRED[i])
      empty += (empty.empty() ? "" : ", ") + std::string(LUMP_NAMES[i]);
    else if (records[i] != 0 && n % records[i] != 0)
      funny += (funny.empty() ? "" : ", ") + std::string(LUMP_NAMES[i]) + " (" + std::to_string(n) +
               " bytes, records of " + std::to_string(records[i]) + ")";
  }
  if (!outside.empty())
    add_problem(pack, "bsp-lumps", Severity::error, int64_t(index),
                "lumps that do not lie inside the map's " + bytes_text(length) + ": " + outside +
                    ": darkplaces stops with \"invalid lump\", the original engine reads past the map");
  else if (!empty.empty())
    add_problem(pack, "bsp-lumps", Severity::error, int64_t(index),
                "empty lumps a world needs: " + empty + ": engines index them unchecked and crash or stop");
  else if (!funny.empty())
    add_problem(pack, "bsp-lumps", Severity::error, int64_t(index),
                "lumps that are no whole number of their records: " + funny +
                    ": engines stop with \"funny lump size\"");
}

}  // namespace

void check_bsp(LintPack& pack, size_t index) {
  const LintEntry& entry = pack.entries[index];
  LeInt32 version{};
  if (uint64_t(entry.file_len) < sizeof version) {
    add_problem(pack, "bsp-version", Severity::error, int64_t(index),
                "the entry has " + bytes_text(uint64_t(entry.file_len)) + ", too few for a map's version");
    return;
  }
  if (!read_source(*pack.source, uint64_t(entry.file_pos), &version, sizeof version)) return;
  if (version.get() == BSP_VERSION || std::memcmp(version.b, "BSP2", 4) == 0 || std::memcmp(version.b, "2PSB", 4) == 0) {
    check_lumps(pack, index, version.get() == BSP_VERSION               ? BSP_RECORDS_29
                             : std::memcmp(version.b, "BSP2", 4) == 0 ? BSP_RECORDS_BSP2
                                                                      : BSP_RECORDS_2PSB);
    return;
  }
  if (version.get() == 30) {
    add_problem_for(pack, "bsp-version", Severity::error, ENGINE_QUAKE, int64_t(index),
                    "version 30 (Half-Life's): the original engine loads only 29 or BSP2 and stops with \"has wrong "
                    "version number\"; darkplaces loads it");
    return;
  }
  const std::string mark(reinterpret_cast<const char*>(version.b), 4);
  const bool text = std::all_of(mark.begin(), mark.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
  add_problem(pack, "bsp-version", Severity::error, int64_t(index),
              (text ? "\"" + mark + "\"" : "version " + std::to_string(version.get())) +
                  ": Quake engines load version 29 or BSP2 and stop with an error on this map");
}
