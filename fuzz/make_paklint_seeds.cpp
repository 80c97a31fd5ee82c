// Writes the seed corpus of the PAKLINT fuzz target into the folder given: a clean pack of
// every entry type PAKLINT looks into, and small packs with one fault each.
#include <cstdio>
#include <string>

#include "tests/paklint/pack_builder.h"

namespace {

bool write(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_paklint_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  pak::Mdl grouped;
  grouped.skin_pictures = {2};
  grouped.frame_members = {0, 2};
  // The clean pack without the 16 KB colour map, so that inputs stay small and runs fast.
  std::vector<pak::Entry> clean;
  for (const pak::Entry& e : pak::clean_entries())
    if (e.data.size() < 4096) clean.push_back(e);
  const std::pair<const char*, std::string> seeds[] = {
      {"clean.pak", pak::pack(clean)},
      {"names.pak", pak::pack({{"A.cfg", "1"}, {"a.cfg", "2"}, {"a.cfg", "3"}, {"../x\\y:z", ""}, {"maps/", ""}})},
      {"ranges.pak", pak::raw_pack("abcdefgh", {pak::record("a.cfg", 12, 4), pak::record("b.cfg", 14, 4),
                                               pak::record("c.cfg", 12, 4), pak::record("d.cfg", 0, 100)})},
      {"contents.pak",
       pak::pack({{"a.wav", pak::wav(pak::chunk("fmt ", pak::pcm_format(1, 2, 8000, 24)) + pak::chunk_head("data", 99))},
                  {"b.mdl", pak::mdl(grouped)},
                  {"c.lmp", pak::lmp(3, 3, 2)},
                  {"d.spr", pak::spr("IDSP", 2)},
                  {"e.bsp", pak::bsp(30)}})},
      {"loader.pak", pak::pack({{"maps", "1"}, {"maps/a..b", "2"}, {"./x", ""}, {"gfx/pop.lmp", std::string(256, '\0')},
                                {"maps/m.bsp", pak::bsp_marked("BSP2", 7, 3)}})},
  };
  for (const auto& [name, bytes] : seeds)
    if (!write(dir + "/" + name, bytes)) {
      std::fprintf(stderr, "make_paklint_seeds: cannot write %s/%s\n", dir.c_str(), name);
      return 1;
    }
  return 0;
}
