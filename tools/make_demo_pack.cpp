// Build tool: makes the demo pack from a manifest of entries and the sources beside it.
//   make_demo_pack [--entry=NAME] MANIFEST.txt OUT   (with --entry: that entry's bytes alone)
// Manifest lines, in pack order ('#' starts a comment):
//   NAME  file    SOURCE        the bytes of SOURCE
//   NAME  screen  SOURCE        an 80x25 text image drawn as a screen source
//   NAME  progs   SOURCE        a small compiled-code file naming the functions listed in SOURCE
//   NAME  map     BYTES         a synthetic map: version-29 header and 15 filled lumps, each
//                               lump of records a whole number of them, lump 2 a texture
//                               lump of two textures
//   NAME  wad                   a WAD2 file of status-bar pictures, a texture and a palette
//   NAME  tone    HZ MS [RATE [BITS]]  a mono RIFF WAVE tone, 8-bit at 11,025 Hz unless
//                                      told (BITS 8 or 16)
//   NAME  pattern WIDTH HEIGHT  an LMP graphic with a test pattern
//   NAME  picture WIDTH HEIGHT  an LMP graphic with a smooth picture over the palette's ramps
//   NAME  data    BYTES [MAGIC] MAGIC (with \n for a line end), then filler bytes
//   NAME  model   SHAPE         an MDL model of one of the shapes of tools/model_writer.h
//   NAME  sprite  SHAPE         an SPR sprite of one of the shapes of tools/sprite_writer.h
// SOURCE paths are relative to the manifest's folder. The pack is written as ZEB writes
// its own: header, entry data, then the directory as the last thing in the file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "formats/bsp.h"
#include "tools/model_writer.h"
#include "tools/screen_source.h"
#include "tools/sprite_writer.h"
#include "tools/tool_io.h"

namespace {

using tool_io::put_le16;
using tool_io::put_le32;
using Bytes = std::vector<uint8_t>;

constexpr size_t NAME_FIELD = 56;
constexpr size_t MAX_ENTRIES = 500;

// Deterministic filler, so the pack is the same on every build.
struct Filler {
  uint32_t state;
  explicit Filler(const std::string& seed) : state(2166136261u) {
    for (unsigned char c : seed) state = (state ^ c) * 16777619u;
  }
  uint8_t next() {
    state = state * 1664525u + 1013904223u;
    return uint8_t(state >> 24);
  }
};

bool parse_count(const std::string& word, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(word.c_str(), &end, 10);
  return !word.empty() && *end == '\0' && value >= low && value <= high;
}

// A texture record (name, size, four levels of detail) of checks over two palette ramps,
// the smaller levels every second, fourth and eighth pixel of the first.
Bytes make_texture(const std::string& name, long side, long first_ramp, long second_ramp) {
  Bytes out(name.begin(), name.end());
  out.resize(16, 0);
  put_le32(out, uint32_t(side));
  put_le32(out, uint32_t(side));
  uint32_t offset = 40;
  for (long level = 0; level < 4; ++level) {
    put_le32(out, offset);
    offset += uint32_t((side >> level) * (side >> level));
  }
  for (long level = 0; level < 4; ++level)
    for (long y = 0; y < side; y += 1L << level)
      for (long x = 0; x < side; x += 1L << level) {
        const bool check = ((x / 8) + (y / 8)) % 2 == 0;
        out.push_back(uint8_t((check ? first_ramp : second_ramp) * 16 + 4 + (x + y) % 8));
      }
  return out;
}

// A map's texture lump: its count, the records' offsets from the lump's start, the records.
Bytes make_texture_lump(long side) {
  const Bytes textures[] = {make_texture("wall_demo", side, 1, 3), make_texture("+0button", side, 13, 6)};
  Bytes out;
  put_le32(out, 2);
  uint32_t offset = 4 + 2 * 4;
  for (const Bytes& t : textures) {
    put_le32(out, offset);
    offset += uint32_t(t.size());
  }
  for (const Bytes& t : textures) out.insert(out.end(), t.begin(), t.end());
  return out;
}

// The least a map's record lumps take: one record of each (two mark surfaces, so the
// lumps after them stay on 4-byte boundaries).
long least_records() {
  long least = 0;
  for (int lump = 0; lump < BSP_LUMPS; ++lump)
    if (BSP_RECORDS_29[lump] != 0) least += BSP_RECORDS_29[lump] == 2 ? 4 : long(BSP_RECORDS_29[lump]);
  return least;
}

// The smallest map this makes: its header, an empty texture lump and one record of each.
long least_map() { return long(sizeof(BspHeader)) + 4 + least_records(); }

// Version 29's header, then its lumps: lump 2 a texture lump of two textures (16 x 16, or
// 32 x 32 in a map of 6,000 bytes and more; none where even the small ones leave the other
// lumps too little), each lump of records a whole number of its records (about a
// fourteenth of the rest each, at least one), visibility and lighting filled, and the
// entities the bytes left over, written last so the other lumps start on 4-byte boundaries.
Bytes make_map(const std::string& name, long size) {
  const long header = long(sizeof(BspHeader));
  const long body = size - header;
  const Bytes small = make_texture_lump(16);
  Bytes textures = body >= 6000                                 ? make_texture_lump(32)
                   : body >= long(small.size()) + least_records() ? small
                                                                  : Bytes{};
  if (textures.empty()) put_le32(textures, 0);
  const long rest = body - long(textures.size());
  long length[BSP_LUMPS] = {};
  length[BSP_LUMP_TEXTURES] = long(textures.size());
  long records = 0;
  for (long share : {rest / 14, 0L}) {
    records = 0;
    for (int lump = 0; lump < BSP_LUMPS; ++lump) {
      const long record = long(BSP_RECORDS_29[lump]);
      if (record == 0) continue;
      const long unit = record % 4 == 0 ? record : 4;
      length[lump] = std::max(unit, share - share % unit);
      records += length[lump];
    }
    if (records <= rest) break;
  }
  const long left = rest - records;
  length[4] = length[8] = (left / 3) & ~3L;  // visibility, lighting
  length[0] = left - length[4] - length[8];  // entities
  Bytes out;
  put_le32(out, uint32_t(BSP_VERSION));
  Bytes lumps;
  Filler fill(name);
  long offset[BSP_LUMPS] = {};
  long at = header;
  for (int lump = 1; lump <= BSP_LUMPS; ++lump) {
    const int i = lump % BSP_LUMPS;  // entities last
    offset[i] = at;
    at += length[i];
    if (i == BSP_LUMP_TEXTURES) {
      lumps.insert(lumps.end(), textures.begin(), textures.end());
    } else {
      for (long n = 0; n < length[i]; ++n) lumps.push_back(fill.next());
    }
  }
  for (int lump = 0; lump < BSP_LUMPS; ++lump) {
    put_le32(out, uint32_t(offset[lump]));
    put_le32(out, uint32_t(length[lump]));
  }
  out.insert(out.end(), lumps.begin(), lumps.end());
  return out;
}

// A WAD2 file like the game's gfx.wad: status-bar pictures (as LMP graphics), a texture,
// the palette lump, then the directory.
Bytes make_pattern(long width, long height);
Bytes make_picture(long width, long height);
Bytes make_wad() {
  struct Lump {
    uint8_t type;
    const char* name;
    Bytes data;
  };
  Bytes palette;
  for (int i = 0; i < 768; ++i) palette.push_back(uint8_t(i / 3));
  const Lump lumps[] = {
      {0x40, "PALETTE", palette},
      {0x42, "NUM_7", make_pattern(24, 24)},
      {0x42, "FACE1", make_picture(24, 24)},
      {0x42, "SBAR", make_picture(320, 24)},
      {0x44, "WALL_DEMO", make_texture("wall_demo", 64, 2, 9)},
  };
  Bytes data, dir;
  for (const Lump& l : lumps) {
    put_le32(dir, uint32_t(12 + data.size()));
    put_le32(dir, uint32_t(l.data.size()));
    put_le32(dir, uint32_t(l.data.size()));
    dir.push_back(l.type);
    dir.insert(dir.end(), 3, 0);
    Bytes name(l.name, l.name + std::strlen(l.name));
    name.resize(16, 0);
    dir.insert(dir.end(), name.begin(), name.end());
    data.insert(data.end(), l.data.begin(), l.data.end());
  }
  Bytes out{'W', 'A', 'D', '2'};
  put_le32(out, uint32_t(std::size(lumps)));
  put_le32(out, uint32_t(12 + data.size()));
  out.insert(out.end(), data.begin(), data.end());
  out.insert(out.end(), dir.begin(), dir.end());
  return out;
}

Bytes make_tone(long hz, long ms, long rate_hz, long bits) {
  const uint32_t rate = uint32_t(rate_hz);
  const uint32_t samples = uint32_t(rate * ms / 1000);
  const uint32_t bytes_per_sample = uint32_t(bits / 8);
  const uint32_t data_bytes = samples * bytes_per_sample;
  Bytes out;
  const char* riff = "RIFF";
  out.insert(out.end(), riff, riff + 4);
  put_le32(out, 36 + data_bytes + (data_bytes & 1));  // RIFF chunks are padded to even length
  const char* wave_fmt = "WAVEfmt ";
  out.insert(out.end(), wave_fmt, wave_fmt + 8);
  put_le32(out, 16);
  put_le16(out, 1);  // PCM
  put_le16(out, 1);  // mono
  put_le32(out, rate);
  put_le32(out, rate * bytes_per_sample);  // bytes per second
  put_le16(out, uint16_t(bytes_per_sample));  // block align
  put_le16(out, uint16_t(bits));
  const char* data = "data";
  out.insert(out.end(), data, data + 4);
  put_le32(out, data_bytes);
  for (uint32_t i = 0; i < samples; ++i) {
    const double t = double(i) / rate;
    const double fade = 1.0 - double(i) / samples;  // dies away instead of clicking off
    const double v = 0.7 * fade * std::sin(2 * 3.14159265358979 * double(hz) * t);
    if (bits == 8) {
      out.push_back(uint8_t(128 + std::lround(128 * v)));
    } else {
      put_le16(out, uint16_t(int16_t(std::lround(32767 * v))));  // 16-bit samples are signed
    }
  }
  if (data_bytes & 1) out.push_back(0x80);
  return out;
}

Bytes make_pattern(long width, long height) {
  Bytes out;
  put_le32(out, uint32_t(width));
  put_le32(out, uint32_t(height));
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x) {
      const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      const bool check = ((x / 8) + (y / 8)) % 2 == 0;
      // A light border round checks of two palette ramps that darken downward.
      const long shade = 15 - (y * 12 / height);
      out.push_back(uint8_t(border ? 15 : check ? 16 + shade : 32 + shade));
    }
  return out;
}

// Rings and waves over the palette's sixteen ramps of sixteen shades: every index shows
// up, and neighbouring pixels mostly differ a little, like a real picture.
Bytes make_picture(long width, long height) {
  Bytes out;
  put_le32(out, uint32_t(width));
  put_le32(out, uint32_t(height));
  const double cx = width / 2.0, cy = height / 2.0;
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x) {
      const double r = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
      const double v = std::sin(r / 9.0) + std::sin(x / 23.0) + std::cos(y / 17.0);  // -3 .. 3
      const long ramp = long(r / 24.0) % 14;           // rings of ramps 0-13, no fullbrights
      const long shade = std::lround((v + 3.0) * 15.0 / 6.0);  // 0 .. 15
      out.push_back(uint8_t(ramp * 16 + shade));
    }
  return out;
}

Bytes make_data(const std::string& name, long size, const std::string& magic_text) {
  Bytes out;
  for (size_t i = 0; i < magic_text.size(); ++i) {
    if (magic_text[i] == '\\' && i + 1 < magic_text.size() && magic_text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(uint8_t(magic_text[i]));
    }
  }
  Filler fill(name);
  while (long(out.size()) < size) out.push_back(fill.next());
  out.resize(size_t(size));
  return out;
}

// A compiled-code file laid out like a version-6 one: a header of section offsets and
// counts, then statements, definitions, functions, strings and globals.
Bytes make_progs(const std::string& listing) {
  std::vector<std::string> names;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    for (std::string w; words >> w;) names.push_back(w);
  }
  Bytes strings{0};
  std::vector<uint32_t> name_at;
  const uint32_t file_at = uint32_t(strings.size());
  const char* file = "demo.qc";
  strings.insert(strings.end(), file, file + std::strlen(file) + 1);
  for (const std::string& n : names) {
    name_at.push_back(uint32_t(strings.size()));
    strings.insert(strings.end(), n.begin(), n.end());
    strings.push_back(0);
  }
  while (strings.size() % 4) strings.push_back(0);

  const uint32_t functions = uint32_t(names.size()) + 1;  // function 0 is the empty one
  const uint32_t globals = 32;
  const uint32_t header_bytes = 15 * 4;
  const uint32_t statements_at = header_bytes, statements = functions;
  const uint32_t globaldefs_at = statements_at + statements * 8;
  const uint32_t fielddefs_at = globaldefs_at;
  const uint32_t functions_at = fielddefs_at;
  const uint32_t strings_at = functions_at + functions * 36;
  const uint32_t globals_at = strings_at + uint32_t(strings.size());

  Bytes out;
  uint16_t crc = 0xFFFF;  // CRC-16/CCITT of the listing stands in for the header checksum
  for (unsigned char c : listing) {
    crc ^= uint16_t(c << 8);
    for (int b = 0; b < 8; ++b) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  for (uint32_t v : {6u, uint32_t(crc), statements_at, statements, globaldefs_at, 0u, fielddefs_at, 0u, functions_at,
                     functions, strings_at, uint32_t(strings.size()), globals_at, globals, 0u})
    put_le32(out, v);
  for (uint32_t s = 0; s < statements; ++s) {  // each function is a single DONE statement
    put_le16(out, 0);
    put_le16(out, 0);
    put_le16(out, 0);
    put_le16(out, 0);
  }
  for (uint32_t f = 0; f < functions; ++f) {
    put_le32(out, f);  // first statement
    put_le32(out, 28); // first parameter's global
    put_le32(out, 0);  // locals
    put_le32(out, 0);  // profile
    put_le32(out, f ? name_at[f - 1] : 0);
    put_le32(out, f ? file_at : 0);
    put_le32(out, 0);  // parameters
    for (int p = 0; p < 8; ++p) out.push_back(0);
  }
  out.insert(out.end(), strings.begin(), strings.end());
  for (uint32_t g = 0; g < globals; ++g) put_le32(out, 0);
  return out;
}

struct Entry {
  std::string name;
  Bytes data;
};

bool build_entry(const std::string& where, const std::string& folder, const std::vector<std::string>& w,
                 Entry& entry, std::string& error) {
  const std::string& kind = w[1];
  const size_t args = w.size() - 2;
  long a = 0, b = 0;
  auto source = [&] { return (std::filesystem::path(folder) / w[2]).string(); };
  if ((kind == "file" || kind == "screen" || kind == "progs") && args == 1) {
    if (kind == "screen") {
      screen_source::Screen screen{};
      if (!screen_source::parse_file(source(), screen, error)) {
        error = where + error;
        return false;
      }
      entry.data.assign(screen.begin(), screen.end());
      return true;
    }
    std::string text;
    if (!tool_io::read_text(source(), text)) {
      error = where + "cannot read " + source();
      return false;
    }
    entry.data = kind == "file" ? Bytes(text.begin(), text.end()) : make_progs(text);
    return true;
  }
  if (kind == "map" && args == 1 && parse_count(w[2], least_map(), 1 << 24, a)) {
    entry.data = make_map(entry.name, a);
    return true;
  }
  if (kind == "wad" && args == 0) {
    entry.data = make_wad();
    return true;
  }
  if (kind == "tone" && args >= 2 && args <= 4 && parse_count(w[2], 20, 5000, a) && parse_count(w[3], 1, 10000, b)) {
    long rate = 11025, bits = 8;
    if ((args < 3 || parse_count(w[4], 4000, 96000, rate)) && (args < 4 || parse_count(w[5], 8, 16, bits)) &&
        (bits == 8 || bits == 16)) {
      entry.data = make_tone(a, b, rate, bits);
      return true;
    }
  }
  // Graphics larger than the screen are allowed: the viewer has to turn them away.
  if ((kind == "pattern" || kind == "picture") && args == 2 && parse_count(w[2], 1, 1024, a) &&
      parse_count(w[3], 1, 1024, b)) {
    entry.data = kind == "pattern" ? make_pattern(a, b) : make_picture(a, b);
    return true;
  }
  if (kind == "data" && (args == 1 || args == 2) && parse_count(w[2], 0, 1 << 24, a)) {
    entry.data = make_data(entry.name, a, args == 2 ? w[3] : "");
    return true;
  }
  if (kind == "model" && args == 1) {
    model_writer::Model model;
    if (!model_writer::make_shape(w[2], model)) {
      error = where + "no model shape \"" + w[2] + "\" (globe, crystal or tetra)";
      return false;
    }
    entry.data = model_writer::encode(model);
    return true;
  }
  if (kind == "sprite" && args == 1) {
    sprite_writer::Sprite sprite;
    if (!sprite_writer::make_shape(w[2], sprite)) {
      error = where + "no sprite shape \"" + w[2] + "\" (explosion, bubble or flame)";
      return false;
    }
    entry.data = sprite_writer::encode(sprite);
    return true;
  }
  error = where + "expected NAME file|screen|progs SOURCE, NAME map BYTES, NAME tone HZ MS [RATE [BITS]], "
          "NAME pattern|picture WIDTH HEIGHT, NAME data BYTES [MAGIC], NAME model SHAPE, NAME sprite SHAPE or NAME wad";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // --entry=NAME writes that entry's bytes alone (a fuzz target's seed) instead of a pack.
  std::string only;
  if (argc == 4 && std::strncmp(argv[1], "--entry=", 8) == 0) {
    only = argv[1] + 8;
    --argc;
    ++argv;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_demo_pack [--entry=NAME] MANIFEST.txt OUT.pak\n");
    return 2;
  }
  const std::string manifest = argv[1];
  std::string text;
  if (!tool_io::read_text(manifest, text)) {
    std::fprintf(stderr, "make_demo_pack: cannot read %s\n", manifest.c_str());
    return 1;
  }
  const std::string folder = std::filesystem::path(manifest).parent_path().string();
  std::vector<Entry> entries;
  std::istringstream in(text);
  int line_number = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    const std::string where = manifest + ":" + std::to_string(line_number) + ": ";
    std::string error;
    if (w.size() < 2 || (w.size() < 3 && w[1] != "wad")) error = where + "expected NAME KIND ARGUMENTS";
    Entry entry{w[0], {}};
    if (error.empty() && entry.name.size() >= NAME_FIELD)
      error = where + "entry name \"" + entry.name + "\" is " + std::to_string(entry.name.size()) +
              " characters; a pack name holds at most 55";
    for (const Entry& other : entries)
      if (error.empty() && other.name == entry.name) error = where + "entry \"" + entry.name + "\" is listed twice";
    if (error.empty()) build_entry(where, folder, w, entry, error);
    if (!error.empty()) {
      std::fprintf(stderr, "make_demo_pack: %s\n", error.c_str());
      return 1;
    }
    entries.push_back(std::move(entry));
  }
  if (entries.size() > MAX_ENTRIES) {
    std::fprintf(stderr, "make_demo_pack: %zu entries; ZEB opens packs of at most %zu\n", entries.size(),
                 MAX_ENTRIES);
    return 1;
  }

  if (!only.empty()) {
    for (const Entry& e : entries)
      if (e.name == only) {
        if (tool_io::write_file(argv[2], e.data)) return 0;
        std::fprintf(stderr, "make_demo_pack: cannot write %s\n", argv[2]);
        return 1;
      }
    std::fprintf(stderr, "make_demo_pack: no entry %s in %s\n", only.c_str(), manifest.c_str());
    return 1;
  }

  Bytes out{'P', 'A', 'C', 'K'};
  put_le32(out, 0);  // directory offset and length, set below
  put_le32(out, 0);
  std::vector<uint32_t> offsets;
  for (const Entry& e : entries) {
    offsets.push_back(uint32_t(out.size()));
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  tool_io::set_le32(out, 4, uint32_t(out.size()));
  tool_io::set_le32(out, 8, uint32_t(entries.size() * 64));
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t name[NAME_FIELD] = {};
    std::memcpy(name, entries[i].name.data(), entries[i].name.size());
    out.insert(out.end(), name, name + NAME_FIELD);
    put_le32(out, offsets[i]);
    put_le32(out, uint32_t(entries[i].data.size()));
  }
  if (!tool_io::write_file(argv[2], out)) {
    std::fprintf(stderr, "make_demo_pack: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
