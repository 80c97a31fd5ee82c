// An LMP picture: a width, a height, then width x height palette indices. Engines read
// exactly that many bytes and take nothing after them. Three LMPs of the game are raw
// tables with no header: for the palette and the colour map only their length matters;
// the registration check's table must be the one the original engine compares it with.

#include "paklint/paklint.h"

namespace {

struct RawLump {
  const char* name;
  uint64_t bytes;
};
// The palette (256 RGB triples) and the colour map (64 light levels of 256 indices; the
// game's has one more byte).
const RawLump RAW_LUMPS[] = {{"gfx/palette.lmp", 768}, {"gfx/colormap.lmp", 16384}};

// The original engine reads the first 256 bytes of gfx/pop.lmp at start-up and stops with
// "Corrupted data file." unless they are its table of 128 big-endian words. The check
// compares a 64-bit FNV-1a digest of those bytes with the digest of the table in id's
// published source (common.c), so the table itself is not carried here.
constexpr uint64_t POP_TABLE_BYTES = 256;
constexpr uint64_t POP_TABLE_DIGEST = 0xfd1de6cbd5627e7eull;

uint64_t fnv1a(const uint8_t* bytes, size_t n) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
  return h;
}

void check_pop_table(LintPack& pack, size_t index) {
  const LintEntry& entry = pack.entries[index];
  // Asked for in lower case, and found so only by darkplaces, which does not read it.
  if (entry_name(entry) != "gfx/pop.lmp") return;
  const uint64_t length = uint64_t(entry.file_len);
  if (length < POP_TABLE_BYTES) {
    add_problem(pack, "pop-table", Severity::error, int64_t(index),
                "the table has " + bytes_text(length) +
                    ", fewer than the 256 the original engine compares at start-up: it stops with \"Corrupted data "
                    "file.\"");
    return;
  }
  uint8_t table[POP_TABLE_BYTES];
  if (!read_source(*pack.source, uint64_t(entry.file_pos), table, sizeof table)) return;
  if (fnv1a(table, sizeof table) != POP_TABLE_DIGEST)
    add_problem(pack, "pop-table", Severity::error, int64_t(index),
                "the first 256 bytes are not the registration check's table: the original engine stops at start-up "
                "with \"Corrupted data file.\" (darkplaces only looks whether the file is there)");
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace

void check_lmp(LintPack& pack, size_t index) {
  const LintEntry& entry = pack.entries[index];
  const uint64_t length = uint64_t(entry.file_len);
  const std::string name = lower(entry_name(entry));
  if (name == "gfx/pop.lmp") {
    check_pop_table(pack, index);
    return;
  }
  for (const RawLump& raw : RAW_LUMPS)
    if (name == raw.name) {
      if (length < raw.bytes)
        add_problem(pack, "lmp-size", Severity::error, int64_t(index),
                    "the table has " + bytes_text(length) + ", fewer than the " + std::to_string(raw.bytes) +
                        " engines read from it");
      return;
    }
  LmpHeader header{};
  if (length < sizeof header) {
    add_problem(pack, "lmp-size", Severity::error, int64_t(index),
                "the entry has " + bytes_text(length) + ", fewer than the 8 of a picture's width and height");
    return;
  }
  if (!read_source(*pack.source, uint64_t(entry.file_pos), &header, sizeof header)) return;
  const int32_t width = header.width.get(), height = header.height.get();
  if (width <= 0 || height <= 0) {
    add_problem(pack, "lmp-size", Severity::error, int64_t(index),
                "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                    ": a width and height must be positive (engines refuse it or draw garbage)");
    return;
  }
  const uint64_t needed = 8 + uint64_t(width) * uint64_t(height);
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (needed > length)
    add_problem(pack, "lmp-size", Severity::error, int64_t(index),
                "a " + size + " picture needs 8 + " + std::to_string(needed - 8) + " = " + std::to_string(needed) +
                    " bytes, but the entry has " + std::to_string(length) + ": engines refuse it or read past its end");
  else if (needed < length)
    add_problem(pack, "lmp-size", Severity::warning, int64_t(index),
                "a " + size + " picture takes 8 + " + std::to_string(needed - 8) + " = " + std::to_string(needed) +
                    " bytes, but the entry has " + std::to_string(length) + ": engines ignore the " +
                    std::to_string(length - needed) + " bytes after it");
}
