// An alias model: the 84-byte header, then its skins, texture coordinates, triangles and
// frames. The header's counts are checked first (the engine stops on any that is not
// positive), then against the original engine's fixed limits, then the model is walked
// skin by skin and frame by frame, reading only each one's type word and group head, to
// see that it all lies inside the entry. Every size is worked out in 64 bits and capped,
// so that no count from the file can wrap it.
#include <cstring>

#include "paklint/paklint.h"

namespace {

// The original (GL) engine's fixed limits: its arrays of vertices, triangles and poses,
// its skin slots, the tallest skin it takes and the buffer a skin is converted in.
constexpr int64_t MAX_ALIAS_VERTS = 1024;
constexpr int64_t MAX_ALIAS_TRIS = 2048;
constexpr uint64_t MAX_ALIAS_POSES = 256;
constexpr int64_t MAX_SKINS = 32;
constexpr int64_t MAX_SKIN_HEIGHT = 480;
constexpr uint64_t MAX_SKIN_PIXELS = 640 * 480;

constexpr uint64_t CAP = uint64_t(1) << 62;  // far beyond any entry; sums of capped values cannot wrap

uint64_t capped(uint64_t v) { return v < CAP ? v : CAP; }
uint64_t times(uint64_t a, uint64_t b) { return a == 0 || b <= CAP / a ? capped(a * b) : CAP; }
uint64_t plus(uint64_t a, uint64_t b) { return capped(a + b); }

struct Walk {
  LintPack& pack;
  uint64_t base, length;  // the entry's offset in the file and its length
  uint64_t at;            // the position reached inside the entry
  bool short_of_data = false;

  bool read(uint64_t offset, void* into, size_t n) {
    if (offset > length || n > length - offset) {
      short_of_data = true;
      return false;
    }
    return read_source(*pack.source, base + offset, into, n);
  }
  int32_t word(uint64_t offset, bool& ok) {
    LeInt32 w{};
    ok = read(offset, &w, sizeof w);
    return w.get();
  }
  // Whether every one of `n` intervals at `offset` is above 0 (the engine stops on one that is not).
  bool intervals_positive(uint64_t offset, uint64_t n, bool& ok) {
    LeFloat chunk[64];
    for (uint64_t done = 0; done < n;) {
      const size_t take = size_t(n - done < 64 ? n - done : 64);
      ok = read(offset + done * 4, chunk, take * 4);
      if (!ok) return false;
      for (size_t i = 0; i < take; ++i)
        if (!(chunk[i].get() > 0.0f)) return false;
      done += take;
    }
    ok = true;
    return true;
  }
};

void header_problem(LintPack& pack, size_t index, const std::string& message) {
  add_problem(pack, "mdl-header", Severity::error, int64_t(index), message);
}

}  // namespace

void check_mdl(LintPack& pack, size_t index) {
  const LintEntry& entry = pack.entries[index];
  const uint64_t length = uint64_t(entry.file_len);
  MdlHeader h{};
  if (length < sizeof h) {
    header_problem(pack, index, "the entry has " + bytes_text(length) + ", fewer than a model's 84-byte header");
    return;
  }
  if (!read_source(*pack.source, uint64_t(entry.file_pos), &h, sizeof h)) return;
  if (std::memcmp(h.ident, "IDPO", 4) != 0) {
    header_problem(pack, index,
                   "the entry does not begin with \"IDPO\": engines load it as a map instead and stop with an error");
    return;
  }
  if (h.version.get() != 6) {
    header_problem(pack, index,
                   "version " + std::to_string(h.version.get()) + ": engines load only version 6 and stop with an error");
    return;
  }
  const int64_t skins = h.num_skins.get(), width = h.skin_width.get(), height = h.skin_height.get();
  const int64_t verts = h.num_verts.get(), tris = h.num_tris.get(), frames = h.num_frames.get();
  std::string bad;
  const auto also = [&](const std::string& what) { bad += (bad.empty() ? "" : ", ") + what; };
  if (skins < 1) also(std::to_string(skins) + " skins");
  if (width < 1 || height < 1) also("a skin of " + std::to_string(width) + " x " + std::to_string(height));
  if (verts < 1) also(std::to_string(verts) + " vertices");
  if (tris < 1) also(std::to_string(tris) + " triangles");
  if (frames < 1) also(std::to_string(frames) + " frames");
  if (!bad.empty()) {
    header_problem(pack, index, "the header gives " + bad + ": engines stop with an error on a count below 1");
    return;
  }

  std::string over;
  const auto beyond = [&](const std::string& what) { over += (over.empty() ? "" : ", ") + what; };
  if (verts > MAX_ALIAS_VERTS) beyond(std::to_string(verts) + " vertices (at most 1,024)");
  if (tris > MAX_ALIAS_TRIS) beyond(std::to_string(tris) + " triangles (at most 2,048)");
  if (skins > MAX_SKINS) beyond(std::to_string(skins) + " skins (at most 32)");
  if (height > MAX_SKIN_HEIGHT) beyond("skins " + std::to_string(height) + " pixels tall (at most 480)");
  const uint64_t skin_pixels = uint64_t(width) * uint64_t(height);
  if (skin_pixels > MAX_SKIN_PIXELS)
    beyond("skins of " + std::to_string(width) + " x " + std::to_string(height) + " = " + count_text(skin_pixels) +
           " pixels (at most 640 x 480 = 307,200)");
  if (width % 4 != 0) beyond("a skin width of " + std::to_string(width) + ", not a multiple of 4");

  Walk walk{pack, uint64_t(entry.file_pos), length, sizeof h};
  std::string zero_interval;  // the first skin or frame group with an interval not above 0
  bool ok = true;
  std::string broken;
  for (int64_t s = 0; s < skins && broken.empty(); ++s) {
    const int32_t group = walk.word(walk.at, ok);
    if (!ok) break;
    if (group == 0) {
      walk.at = plus(walk.at, plus(4, skin_pixels));
      continue;
    }
    const int32_t pictures = walk.word(plus(walk.at, 4), ok);
    if (!ok) break;
    if (pictures < 1) {
      broken = "skin group " + std::to_string(s) + " has " + std::to_string(pictures) + " pictures";
      break;
    }
    // Darkplaces takes such an interval, so the walk goes on.
    if (!walk.intervals_positive(plus(walk.at, 8), uint64_t(pictures), ok)) {
      if (!ok) break;
      if (zero_interval.empty()) zero_interval = "skin group " + std::to_string(s);
    }
    walk.at = plus(walk.at, plus(8 + 4 * uint64_t(pictures), times(uint64_t(pictures), skin_pixels)));
  }
  uint64_t poses = 0;
  if (ok && broken.empty()) {
    const uint64_t triangles_at = plus(walk.at, times(uint64_t(verts), MDL_TEXCOORD_BYTES));
    walk.at = plus(triangles_at, times(uint64_t(tris), MDL_TRIANGLE_BYTES));
    if (walk.at > length) {
      walk.short_of_data = true;
      ok = false;
    }
    // Every triangle's corners must be vertices of the model: the engine indexes its
    // vertex arrays with them unchecked.
    MdlTriangle chunk[128];
    for (uint64_t t = 0; ok && broken.empty() && t < uint64_t(tris);) {
      const size_t take = size_t(uint64_t(tris) - t < 128 ? uint64_t(tris) - t : 128);
      ok = walk.read(triangles_at + t * MDL_TRIANGLE_BYTES, chunk, take * sizeof chunk[0]);
      for (size_t i = 0; ok && i < take && broken.empty(); ++i)
        for (const LeInt32& v : chunk[i].vertex)
          if (v.get() < 0 || v.get() >= verts) {
            broken = "triangle " + std::to_string(t + i) + " uses vertex " + std::to_string(v.get()) + " of " +
                     std::to_string(verts);
            break;
          }
      t += take;
    }
  }
  const uint64_t frame_bytes = plus(MDL_FRAME_HEAD_BYTES, times(uint64_t(verts), MDL_VERTEX_BYTES));
  for (int64_t f = 0; ok && broken.empty() && f < frames; ++f) {
    const int32_t type = walk.word(walk.at, ok);
    if (!ok) break;
    if (type == 0) {
      walk.at = plus(walk.at, plus(4, frame_bytes));
      poses = plus(poses, 1);
      continue;
    }
    const int32_t members = walk.word(plus(walk.at, 4), ok);
    if (!ok) break;
    if (members < 1) {
      broken = "frame group " + std::to_string(f) + " has " + std::to_string(members) + " frames";
      break;
    }
    const uint64_t intervals_at = plus(walk.at, 4 + MDL_GROUP_HEAD_BYTES);
    // Darkplaces takes such an interval (it warns and uses 0.1), so the walk goes on.
    if (!walk.intervals_positive(intervals_at, uint64_t(members), ok)) {
      if (!ok) break;
      if (zero_interval.empty()) zero_interval = "frame group " + std::to_string(f);
    }
    walk.at = plus(intervals_at, plus(4 * uint64_t(members), times(uint64_t(members), frame_bytes)));
    poses = plus(poses, uint64_t(members));
  }
  if (ok && broken.empty() && walk.at > length) walk.short_of_data = true;
  if (pack.source->failed) return;

  if (!broken.empty())
    header_problem(pack, index, broken + ": the engine stops with an error or reads outside the model");
  else if (walk.short_of_data)
    header_problem(pack, index,
                   "the model's skins, vertices, triangles and frames run past the entry's " + std::to_string(length) +
                       " bytes: the engine reads past the model");
  else if (!zero_interval.empty())
    add_problem_for(pack, "mdl-header", Severity::error, ENGINE_QUAKE, int64_t(index),
                    zero_interval +
                        " has an interval that is not above 0: the original engine's software renderer stops with "
                        "\"interval<=0\" (its GL renderer and quakespasm take it, and darkplaces, for a frame group "
                        "warning and using 0.1)");
  if (broken.empty() && !walk.short_of_data && poses > MAX_ALIAS_POSES)
    beyond(count_text(poses) + " frames counting those inside frame groups (at most 256)");
  if (!over.empty())
    add_problem(pack, "mdl-limits", Severity::error, int64_t(index),
                "over the original engine's limits: " + over + "; it stops with an error or overruns its tables "
                "(darkplaces loads such models)");
}
