// Each entry's name on its own: what engines do with names they copy from the 56-byte
// field and look up by exact bytes, with "/" between directories.
#include "paklint/paklint.h"

namespace {

bool has_parent_component(const std::string& name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

void check_name(LintPack& pack, size_t index) {
  const LintEntry& entry = pack.entries[index];
  const int64_t at = int64_t(index);
  const std::string name = entry_name(entry);
  if (name.empty()) {
    add_problem(pack, "name-empty", Severity::error, at, "the entry has no name: no engine can ask for its data");
    return;
  }
  if (entry.name_length == ENTRY_NAME_BYTES) {
    add_problem(pack, "name-unterminated", Severity::error, at,
                "the name fills all 56 bytes of its field with no terminator: the original engine copies on into the "
                "entry's offset and length bytes, so the name it files is not this one");
    add_problem(pack, "name-too-long", Severity::error, at,
                "the name has 56 characters, over the 55 a field holds with its terminator: darkplaces files it cut "
                "to its first 55");
  }
  if (name.find('\\') != std::string::npos)
    add_problem(pack, "name-backslash", Severity::error, at,
                "the name contains \\: engines separate directories with / only, so a request for the file never "
                "matches (darkplaces refuses such names outright)");
  if (name[0] == '/')
    add_problem(pack, "name-absolute", Severity::error, at,
                "the name begins with /: engines never ask for such a name, and an extractor would write at the "
                "root of the disk");
  if (has_parent_component(name))
    add_problem(pack, "name-parent", Severity::error, at,
                "the name has a .. component: engines refuse to open such names, and an extractor would write "
                "outside its folder");
  if (name.find(':') != std::string::npos)
    add_problem(pack, "name-drive", Severity::error, at,
                "the name contains a colon: darkplaces refuses such names, and on DOS and Windows it names a drive");
  bool control = false, upper = false;
  for (const unsigned char c : name) {
    control |= c < 0x20 || c == 0x7f;
    upper |= c >= 'A' && c <= 'Z';
  }
  if (control)
    add_problem(pack, "name-control", Severity::error, at,
                "the name contains control characters: no game asks for such a name, and they garble listings");
  if (upper)
    add_problem(pack, "name-uppercase", Severity::warning, at,
                "the name has upper-case letters: the original engine looks names up case-sensitively and the game "
                "asks for lower-case names (darkplaces ignores case)");
  if (name.back() == '/')
    add_problem(pack, "name-trailing-slash", Severity::warning, at,
                "the name ends with /: it names a directory, which no engine loads, and an extractor makes a "
                "directory of it");
}

}  // namespace

void check_names(LintPack& pack) {
  for (size_t i = 0; i < pack.entries.size(); ++i) check_name(pack, i);
}
