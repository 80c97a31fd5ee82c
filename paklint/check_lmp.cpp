// An LMP picture: a width, a height, then width x height palette indices. Engines read
// exactly that many bytes and take nothing after them. Three LMPs of the game are raw
// tables with no header; for them only their length matters.

#include "paklint/paklint.h"

namespace {

struct RawLump {
  const char* name;
  uint64_t bytes;
};
// The palette (256 RGB triples), the colour map (64 light levels of 256 indices; the
// game's has one more byte) and the registration check's table.
const RawLump RAW_LUMPS[] = {{"gfx/palette.lmp", 768}, {"gfx/colormap.lmp", 16384}, {"gfx/pop.lmp", 256}};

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
