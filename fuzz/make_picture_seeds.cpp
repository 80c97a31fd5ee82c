// Writes the seeds of the WAD2 and map view targets into the folder given: a small
// gfx.wad (two status-bar pictures, a texture, the font stored bare, a palette lump) and
// two maps with texture lumps (version 29 with a texture the compiler did not find;
// version 30 with palettes of their own and a texture kept outside).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string le32(uint32_t v) {
  return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}
std::string le16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }

// The bytes depend on the count and seed alone, so each run writes identical seeds.
std::string pixels(size_t count, uint32_t seed) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += char((i * 7 + seed * 31 + i / 5) & 0xFF);
  return out;
}

// Pads with NULs or cuts to exactly 16 bytes; a name of 16 characters is left without a
// terminator.
std::string name16(const std::string& name) {
  std::string n = name;
  n.resize(16, '\0');
  return n;
}

std::string miptex(const std::string& name, uint32_t w, uint32_t h, uint32_t seed) {
  // Pixels start after the 40-byte head: name 16, sizes 8, four offsets 16. Each further level has
  // a quarter of the bytes, so 16 x 8 gives offsets 40, 168, 200 and 208.
  const uint32_t first = 40, size = w * h;
  return name16(name) + le32(w) + le32(h) + le32(first) + le32(first + size) + le32(first + size + size / 4) +
         le32(first + size + size / 4 + size / 16) + pixels(size + size / 4 + size / 16 + size / 64, seed);
}

std::string wad() {
  struct Lump {
    uint8_t type;
    std::string name, data;
  };
  const std::vector<Lump> lumps = {
      {0x42, "SB_ONE", le32(8) + le32(6) + pixels(48, 1)},
      {0x40, "PALETTE", pixels(768, 2)},
      {0x42, "SB_TWO", le32(24) + le32(3) + pixels(72, 3)},
      {0x44, "CONCHARS", pixels(128 * 128, 4)},
      {0x44, "WALL", miptex("wall", 16, 8, 5)},
  };
  std::string data, dir;
  for (const Lump& l : lumps) {
    // The position is taken before the lump's data is appended: the first lump lies at 12, right
    // after the header, and the second at 68, after 8 + 48 bytes.
    dir += le32(uint32_t(12 + data.size())) + le32(uint32_t(l.data.size())) + le32(uint32_t(l.data.size())) +
           char(l.type) + std::string(3, '\0') + name16(l.name);
    data += l.data;
  }
  return "WAD2" + le32(uint32_t(lumps.size())) + le32(uint32_t(12 + data.size())) + data + dir;
}

std::string map(int32_t version, const std::vector<std::string>& textures) {
  std::string lump = le32(uint32_t(textures.size())), records;
  // Offsets count from the lump's start, past the count and the offset table. With three textures
  // the first record is at 16; an empty string stores -1 and adds no record.
  const size_t first = 4 + 4 * textures.size();
  for (const std::string& t : textures) {
    lump += le32(t.empty() ? uint32_t(-1) : uint32_t(first + records.size()));
    records += t;
  }
  lump += records;
  std::string header = le32(uint32_t(version));
  // Fifteen pairs of offset and length after the version make 124 bytes. Only lump 2 has content;
  // the others are empty and point at the file's end.
  for (int i = 0; i < 15; ++i)
    header += i == 2 ? le32(124) + le32(uint32_t(lump.size())) : le32(124 + uint32_t(lump.size())) + le32(0);
  return header + lump;
}

bool write(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first, so the file is closed even after a short write, and a failed flush counts
  // as failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_picture_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::string outside = miptex("outside", 8, 8, 9).substr(0, 40);
  // Bytes 24 to 39 are the four level offsets; zeroed, they leave a head with name and size but no
  // pixels.
  outside.replace(24, 16, std::string(16, '\0'));
  const std::string with_palette = miptex("own", 16, 16, 7) + le16(256) + pixels(768, 8) + std::string(2, '\0');
  const bool ok = write(dir + "/gfx.wad", wad()) &&
                  write(dir + "/map29.bsp", map(29, {miptex("+0a", 16, 16, 6), "", miptex("sky", 32, 16, 10)})) &&
                  write(dir + "/map30.bsp", map(30, {with_palette, outside}));
  if (!ok) std::fprintf(stderr, "make_picture_seeds: cannot write into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
