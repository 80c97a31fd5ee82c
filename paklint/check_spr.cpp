// A sprite: "IDSP", version 1, then its frames; the original engine stops with an error
// on another version or on a sprite without frames.
#include <cstring>

#include "paklint/paklint.h"

// The tests run from length to ident to version to frame count, and each failure returns, so an
// entry gets at most one spr-header problem.
void check_spr(LintPack& pack, size_t index) {
  const LintEntry& entry = pack.entries[index];
  SprHeader h{};
  if (uint64_t(entry.file_len) < sizeof h) {
    add_problem(pack, "spr-header", Severity::error, int64_t(index),
                "the entry has " + bytes_text(uint64_t(entry.file_len)) + ", fewer than a sprite's 36-byte header");
    return;
  }
  // A false result adds no problem here: when a file read failed, source.failed is set and
  // lint_pack reports the pack as unreadable. A negative file_pos turns into a huge offset, which
  // read_source refuses as out of range.
  if (!read_source(*pack.source, uint64_t(entry.file_pos), &h, sizeof h)) return;
  if (std::memcmp(h.ident, "IDSP", 4) != 0) {
    add_problem(pack, "spr-header", Severity::error, int64_t(index),
                "the entry does not begin with \"IDSP\": engines load it as a map instead and stop with an error");
    return;
  }
  if (h.version.get() != SPR_VERSION) {
    // Versions 2 and 32 are charged to ENGINE_QUAKE alone, so limit_to_engines drops them under
    // --engine=darkplaces; version 3 is charged to both.
    const bool darkplaces_takes = h.version.get() == 2 || h.version.get() == 32;
    add_problem_for(pack, "spr-header", Severity::error, darkplaces_takes ? ENGINE_QUAKE : BOTH_ENGINES, int64_t(index),
                "version " + std::to_string(h.version.get()) +
                    ": the original engine loads only version 1 (darkplaces also takes 2 and 32)");
    return;
  }
  if (h.num_frames.get() < 1)
    add_problem(pack, "spr-header", Severity::error, int64_t(index),
                std::to_string(h.num_frames.get()) + " frames: engines stop with an error on a sprite without frames");
}
