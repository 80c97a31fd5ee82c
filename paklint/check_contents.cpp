// Looks into the entries of the types engines parse, chosen by the extension of the
// name's last component: only their headers (and a model's skin and frame heads) are read.
#include "paklint/paklint.h"

void check_contents(LintPack& pack) {
  for (size_t i = 0; i < pack.entries.size(); ++i) {
    if (!pack.entries[i].in_file) continue;
    const std::string ext = entry_extension(pack.entries[i]);
    if (ext == "lmp")
      check_lmp(pack, i);
    else if (ext == "wav")
      check_wav(pack, i);
    else if (ext == "mdl")
      check_mdl(pack, i);
    else if (ext == "bsp")
      check_bsp(pack, i);
    else if (ext == "spr")
      check_spr(pack, i);
    if (pack.source->failed) return;
  }
}
