// The demo pack as PAKLINT sees it: the built checker finds nothing wrong with it, and
// its sprites are whole: a version-1 header, then frames that fill the entry exactly; its
// WAD2 file's lumps and its maps' lumps lie inside their entries, and each map's texture
// lump holds two whole textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/run_binary.h"

namespace {

const std::string DEMO_PACK = std::string(ZEB_BUILD_DIR) + "/demo.pak";

// Builds the value byte by byte, so the host's byte order does not matter. Each char passes
// through uint8_t first: where char is signed, a byte of 80h or more would otherwise spread its
// sign over the higher bytes. All four bytes from `at` must lie inside the string, as nothing here
// checks it.
int32_t le32(const std::string& d, size_t at) {
  return int32_t(uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 | uint32_t(uint8_t(d[at + 2])) << 16 |
                 uint32_t(uint8_t(d[at + 3])) << 24);
}

float lefloat(const std::string& d, size_t at) {
  const uint32_t bits = uint32_t(le32(d, at));
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

struct PackEntry {
  std::string name, data;
};

// The header's bytes 4 to 11 give the directory's offset and length, so the pack must hold at
// least 12 bytes. A directory of 128 bytes yields two records; a tail shorter than 64 bytes is
// skipped. Each entry's data is a copy, so offsets into it count from 0.
std::vector<PackEntry> entries_of(const std::string& pak) {
  std::vector<PackEntry> entries;
  const int32_t dir = le32(pak, 4), length = le32(pak, 8);
  for (int32_t at = dir; at + 64 <= dir + length; at += 64) {
    // A name that fills all 56 bytes has no terminator, so the search stops at the field's end.
    const std::string name(pak.data() + at, ::strnlen(pak.data() + at, 56));
    entries.push_back({name, pak.substr(size_t(le32(pak, at + 56)), size_t(le32(pak, at + 60)))});
  }
  return entries;
}

TEST(DemoPack, PaklintFindsNoProblem) {
  TempDir dir;
  const RunResult r = run_binary(PAKLINT_BINARY, {DEMO_PACK});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // One summary line and no problem lines.
  EXPECT_EQ(r.out.rfind(DEMO_PACK + ": ", 0), 0u) << r.out;
  // The ending is 13 characters long; testing the size first keeps the unsigned subtraction from
  // wrapping.
  EXPECT_TRUE(r.out.size() > 13 && r.out.substr(r.out.size() - 13) == " no problems\n" &&
              r.out.find('\n') == r.out.size() - 1)
      << r.out << r.err;
}

TEST(DemoPack, SpritesAreWholeVersionOneSprites) {
  const std::string pak = read_file(DEMO_PACK);
  ASSERT_GE(pak.size(), 12u);
  int sprites = 0;
  for (const PackEntry& e : entries_of(pak)) {
    if (e.name.size() < 4 || e.name.substr(e.name.size() - 4) != ".spr") continue;
    ++sprites;
    SCOPED_TRACE(e.name);
    const std::string& s = e.data;
    ASSERT_GE(s.size(), 36u);
    EXPECT_EQ(s.substr(0, 4), "IDSP");
    EXPECT_EQ(le32(s, 4), 1);                               // version
    EXPECT_TRUE(le32(s, 8) >= 0 && le32(s, 8) <= 4);        // type
    const int32_t width = le32(s, 16), height = le32(s, 20), frames = le32(s, 24);
    EXPECT_GE(frames, 1);
    EXPECT_EQ(lefloat(s, 28), 0.0f);                        // beam length
    EXPECT_EQ(le32(s, 32), 0);                              // frames in step
    size_t at = 36;
    int32_t widest = 0, tallest = 0;
    float farthest = 0;
    bool opaque = false, clear = false;
    for (int32_t f = 0; f < frames; ++f) {
      ASSERT_LE(at + 20, s.size()) << "frame " << f;
      EXPECT_EQ(le32(s, at), 0) << "frame " << f << " is a single picture";
      const int32_t x = le32(s, at + 4), y = le32(s, at + 8), w = le32(s, at + 12), h = le32(s, at + 16);
      // These bounds also keep the pixel count positive and at most 65536 before it moves `at`.
      ASSERT_TRUE(w > 0 && h > 0 && w <= 256 && h <= 256) << "frame " << f;
      // The origin lies on the picture: its corner is up and to the left of it.
      EXPECT_TRUE(x <= 0 && -x <= w && y >= 0 && y <= h) << "frame " << f;
      widest = std::max(widest, w);
      tallest = std::max(tallest, h);
      // y points up, so the lower edge is y - h. With x = -8, y = 8 and a 16 by 16 picture every
      // corner is 8 off on both axes, about 11.31 from the origin.
      for (const int32_t cx : {x, x + w})
        for (const int32_t cy : {y, y - h}) farthest = std::max(farthest, std::hypot(float(cx), float(cy)));
      at += 20;
      ASSERT_LE(at + size_t(w) * size_t(h), s.size()) << "frame " << f;
      // Index 255 counts as transparent. Both flags gather over all frames, so one frame alone
      // need not hold both kinds.
      for (size_t i = 0; i < size_t(w) * size_t(h); ++i) (uint8_t(s[at + i]) == 255 ? clear : opaque) = true;
      at += size_t(w) * size_t(h);
    }
    EXPECT_EQ(at, s.size()) << "the frames fill the entry";
    EXPECT_EQ(width, widest);
    EXPECT_EQ(height, tallest);
    EXPECT_NEAR(lefloat(s, 12), farthest, 0.01f);  // the radius reaches every corner
    EXPECT_TRUE(opaque && clear) << "a picture with a transparent surround";
  }
  // Without this count, a pack with no sprites would pass the loop untested.
  EXPECT_EQ(sprites, 3);
}

TEST(DemoPack, WadAndMapsHoldWholePicturesAndTextures) {
  const std::string pak = read_file(DEMO_PACK);
  ASSERT_FALSE(pak.empty());
  int wads = 0, maps = 0;
  for (const PackEntry& e : entries_of(pak)) {
    const std::string& d = e.data;
    if (e.name == "gfx.wad") {
      ++wads;
      ASSERT_EQ(d.substr(0, 4), "WAD2");
      const int32_t count = le32(d, 4), dir = le32(d, 8);
      // The directory's 32-byte records must end the entry, so each lump has to end at or before
      // `dir`.
      ASSERT_EQ(size_t(dir) + 32 * size_t(count), d.size());
      int pictures = 0;
      for (int32_t i = 0; i < count; ++i) {
        const size_t at = size_t(dir) + 32 * size_t(i);
        const int32_t pos = le32(d, at), size = le32(d, at + 4);
        ASSERT_LE(size_t(pos) + size_t(size), size_t(dir));
        const uint8_t type = uint8_t(d[at + 12]);
        if (type == 0x42) {
          // Two 4-byte dimensions, then one byte a pixel: 24 by 24 needs 584 bytes. The product is
          // taken in 64 bits so that large dimensions cannot overflow.
          EXPECT_EQ(int64_t(size), 8 + int64_t(le32(d, size_t(pos))) * le32(d, size_t(pos) + 4));
        }
        if (type == 0x42 || type == 0x44) ++pictures;
      }
      EXPECT_EQ(pictures, 4);
    }
    if (e.name.size() > 4 && e.name.substr(e.name.size() - 4) == ".bsp") {
      SCOPED_TRACE(e.name);
      ++maps;
      ASSERT_EQ(le32(d, 0), 29);
      for (int lump = 0; lump < 15; ++lump) ASSERT_LE(size_t(le32(d, 4 + 8 * lump)) + size_t(le32(d, 8 + 8 * lump)), d.size());
      // Lump 2's offset and length, from the table of 8-byte pairs that starts at byte 4.
      const size_t textures = size_t(le32(d, 4 + 16)), length = size_t(le32(d, 8 + 16));
      ASSERT_EQ(le32(d, textures), 2);
      for (int i = 0; i < 2; ++i) {
        // Record offsets count from the start of the texture lump, not of the map.
        const size_t record = size_t(le32(d, textures + 4 + 4 * size_t(i)));
        const size_t side = size_t(le32(d, textures + record + 16));
        EXPECT_EQ(size_t(le32(d, textures + record + 20)), side);
        // Four sizes, each half the side of the one before, take 1 + 1/4 + 1/16 + 1/64 = 85/64 of
        // the first. A side of 64 gives 5440 bytes after the 40-byte header. Multiplying comes
        // first, since 85 / 64 alone would be 1.
        EXPECT_LE(record + 40 + side * side * 85 / 64, length);
      }
    }
  }
  EXPECT_EQ(wads, 1);
  EXPECT_EQ(maps, 8);
}

}  // namespace
