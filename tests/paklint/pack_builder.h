// Entry contents made byte by byte for the PAKLINT tests (and the fuzz target's seeds):
// well-formed ones, and each one fault at a time. The packs around them come from the
// shared fixture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/fixtures/pack_bytes.h"

namespace pak {

// The shared builders under the names the fuzz target's seed maker knows them by.
using Entry = FixtureEntry;
using ::raw_pack;
inline std::string pack(const std::vector<Entry>& entries) { return pack_bytes(entries); }
inline std::string record(const std::string& name, int32_t pos, int32_t len) { return pack_record(name, pos, len); }
inline std::string chunk(const std::string& id, const std::string& body) { return riff_chunk(id, body); }

inline std::string lmp(int32_t width, int32_t height, size_t extra = 0) {
  return lmp_bytes(width, height, std::string(size_t(width > 0 && height > 0 ? width * height : 0) + extra, '\x07'));
}

// A chunk head that claims `size` bytes whatever follows it.
inline std::string chunk_head(const std::string& id, uint32_t size) { return id + le32(size); }
inline std::string pcm_format(uint16_t tag = 1, uint16_t channels = 1, uint32_t rate = 11025, uint16_t bits = 8) {
  return le16(tag) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) + le16(uint16_t(channels * bits / 8)) +
         le16(bits);
}
inline std::string wav(const std::string& chunks) { return "RIFF" + le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks; }
inline std::string good_wav(size_t samples = 300) {
  return wav(riff_chunk("fmt ", pcm_format()) + riff_chunk("data", std::string(samples, '\x80')));
}

// An alias model. `skin_pictures[i]` 0 makes skin i a single picture, n a group of n;
// `frame_members[i]` 0 makes frame i a simple frame, n a group of n.
struct Mdl {
  std::string ident = "IDPO";
  int32_t version = 6;
  int32_t skin_width = 8, skin_height = 8;
  int32_t verts = 3, tris = 1;
  std::vector<int32_t> skin_pictures = {0};
  std::vector<int32_t> frame_members = {0};
  float interval = 0.1f;
  int32_t bad_vertex = -1;  // >= 0: the first triangle's first corner
  // Header counts that differ from the body (the body keeps its own).
  std::optional<int32_t> header_skins, header_verts, header_tris, header_frames;
  size_t cut = 0;  // bytes taken off the end
};

inline std::string mdl(const Mdl& m) {
  const int32_t skins = int32_t(m.skin_pictures.size()), frames = int32_t(m.frame_members.size());
  std::string h = m.ident + le32(uint32_t(m.version));
  for (int i = 0; i < 3; ++i) h += le_float(1.0f);  // scale
  for (int i = 0; i < 3; ++i) h += le_float(0.0f);  // origin
  h += le_float(10.0f);                             // radius
  for (int i = 0; i < 3; ++i) h += le_float(0.0f);  // eye
  h += le32(uint32_t(m.header_skins.value_or(skins))) + le32(uint32_t(m.skin_width)) + le32(uint32_t(m.skin_height)) +
       le32(uint32_t(m.header_verts.value_or(m.verts))) + le32(uint32_t(m.header_tris.value_or(m.tris))) +
       le32(uint32_t(m.header_frames.value_or(frames))) + le32(0) + le32(0) + le_float(1.0f);
  const std::string picture(size_t(m.skin_width) * size_t(m.skin_height), '\x05');
  std::string body;
  for (const int32_t n : m.skin_pictures) {
    if (n == 0) {
      body += le32(0) + picture;
    } else {
      body += le32(1) + le32(uint32_t(n));
      for (int32_t i = 0; i < n; ++i) body += le_float(m.interval);
      for (int32_t i = 0; i < n; ++i) body += picture;
    }
  }
  for (int32_t v = 0; v < m.verts; ++v) body += le32(0) + le32(uint32_t(v % 8)) + le32(uint32_t(v % 8));
  for (int32_t t = 0; t < m.tris; ++t) {
    body += le32(1);
    for (int32_t k = 0; k < 3; ++k)
      body += le32(uint32_t(t == 0 && k == 0 && m.bad_vertex >= 0 ? m.bad_vertex : (t + k) % m.verts));
  }
  const auto simple = [&](const std::string& name) {
    std::string f = std::string("\0\0\0\0", 4) + std::string("\x10\x10\x10\0", 4);
    std::string n = name;
    n.resize(16, '\0');
    f += n;
    for (int32_t v = 0; v < m.verts; ++v) f += std::string("\x01\x02\x03\0", 4);
    return f;
  };
  for (const int32_t n : m.frame_members) {
    if (n == 0) {
      body += le32(0) + simple("stand");
    } else {
      body += le32(1) + le32(uint32_t(n)) + std::string("\0\0\0\0", 4) + std::string("\x10\x10\x10\0", 4);
      for (int32_t i = 0; i < n; ++i) body += le_float(m.interval);
      for (int32_t i = 0; i < n; ++i) body += simple("run" + std::to_string(i));
    }
  }
  std::string all = h + body;
  all.resize(all.size() - m.cut);
  return all;
}

// A map: its four-byte mark, then 15 lumps of one record each after the lump table
// (records as version 29 or BSP2 has them, 8 bytes for lumps of bytes); `empty` makes one
// lump empty, `outside` makes one run 1 byte past the map.
inline std::string bsp_marked(const std::string& mark, int empty = -1, int outside = -1) {
  const uint32_t v29[15] = {8, 20, 8, 12, 8, 24, 40, 20, 8, 8, 28, 2, 4, 4, 64};
  const uint32_t v2[15] = {8, 20, 8, 12, 8, 44, 40, 28, 8, 12, 44, 4, 8, 4, 64};
  const uint32_t v2psb[15] = {8, 20, 8, 12, 8, 32, 40, 28, 8, 12, 32, 4, 8, 4, 64};
  const uint32_t* sizes = mark == "BSP2" ? v2 : mark == "2PSB" ? v2psb : v29;
  std::string table, data;
  for (int i = 0; i < 15; ++i) {
    const uint32_t length = i == empty ? 0 : sizes[i];
    table += le32(uint32_t(124 + data.size())) + le32(i == outside ? length + 1 : length);
    data += std::string(length, char('a' + i));
  }
  return mark + table + data;
}
inline std::string bsp(int32_t version = 29) { return bsp_marked(le32(uint32_t(version))); }

inline std::string spr(const std::string& ident = "IDSP", int32_t version = 1, int32_t frames = 1) {
  std::string s = ident + le32(uint32_t(version)) + le32(2) + le_float(8.0f) + le32(4) + le32(4) +
                  le32(uint32_t(frames)) + le_float(0.0f) + le32(0);
  for (int32_t f = 0; f < frames; ++f) s += le32(0) + le32(uint32_t(-2)) + le32(2) + le32(4) + le32(4) + std::string(16, '\x09');
  return s;
}

// One entry of every type PAKLINT looks into, each well formed, and raw tables of the game.
inline std::vector<FixtureEntry> clean_entries() {
  Mdl grouped;
  grouped.skin_pictures = {0, 2};
  grouped.frame_members = {0, 3, 0};
  return {
      {"quake.rc", "exec default.cfg\n"},
      {"gfx/conback.lmp", lmp(32, 20)},
      {"gfx/palette.lmp", std::string(768, '\x10')},
      {"gfx/colormap.lmp", std::string(16385, '\x02')},
      {"sound/misc/menu1.wav", good_wav()},
      {"sound/ambience/drone.wav",
       wav(riff_chunk("JUNK", "1234") + riff_chunk("fmt ", pcm_format(1, 1, 22050, 16)) + riff_chunk("LIST", "abc") +
           riff_chunk("data", std::string(101, '\0')) + riff_chunk("ID3 ", "x"))},
      {"progs/player.mdl", mdl(Mdl{})},
      {"progs/flame.mdl", mdl(grouped)},
      {"maps/e1m1.bsp", bsp(29)},
      {"maps/big.bsp", bsp_marked("BSP2")},
      {"progs/s_bubble.spr", spr()},
      {"notes.v2.txt", "more than one dot in a name is fine"},
      {"progs.dat", std::string(40, '\x01')},
  };
}

}  // namespace pak
