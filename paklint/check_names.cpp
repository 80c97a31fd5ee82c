// Each entry's name: what engines do with names they copy from the 56-byte field and look
// up by exact bytes (the original engine) or ignoring case after refusing "nasty" names
// (darkplaces), with "/" between folders; and names that are also another entry's folder.
#include <string_view>
#include <unordered_map>

#include "paklint/paklint.h"

namespace {

bool has_parent_component(const std::string& name) {
  size_t start = 0;
  // <= rather than <, since a name ending in a separator leaves start equal to the size: "maps/"
  // gives "maps", then an empty piece at 5, and start becomes 6 and ends the loop. compare accepts
  // a start equal to the size but throws on one beyond it.
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    // The last piece has no separator after it. Left as npos, end + 1 would wrap to 0 and the loop
    // would start over for good.
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

bool has(const std::string& name, const char* piece) { return name.find(piece) != std::string::npos; }

// The dot sequences darkplaces takes for attempts to leave the game folder, and so refuses
// in any name asked of it.
bool darkplaces_refuses_dots(const std::string& name) {
  return has(name, "..") || has(name, "//") || has(name, "./") || has(name, "/.") || name[0] == '.';
}

// One name can raise several problems, as the tests below are mostly independent and run on after
// a hit. Only an empty name ends the work early, and the later uses of name[0] and name.back()
// rely on that.
void check_name(LintPack& pack, size_t index) {
  const LintEntry& entry = pack.entries[index];
  const int64_t at = int64_t(index);
  const std::string name = entry_name(entry);
  if (name.empty()) {
    add_problem(pack, "name-empty", Severity::error, at,
                "the entry has no name: darkplaces refuses an empty name, and the original engine serves it only to "
                "a request for an empty name, which no game makes");
    return;
  }
  // A name_length equal to the whole field means no terminator was found in it. The name still
  // goes through the remaining tests with all its 56 bytes.
  if (entry.name_length == ENTRY_NAME_BYTES) {
    add_problem(pack, "name-unterminated", Severity::error, at,
                "the name fills all 56 bytes of its field with no terminator: the original engine copies on into the "
                "entry's offset and length bytes and darkplaces cuts it, so neither files this name");
    add_problem(pack, "name-too-long", Severity::error, at,
                "the name has 56 characters, over the 55 a field holds with its terminator: darkplaces files it cut "
                "to its first 55, the original engine with the bytes after the field");
  }
  const char* const exact =
      "darkplaces refuses such names (\"nasty filename rejected\"); the original engine serves it by its exact "
      "stored name, which no game asks for";
  if (name.find('\\') != std::string::npos)
    add_problem(pack, "name-backslash", Severity::error, at,
                std::string("the name contains \\, where games separate folders with /: ") + exact +
                    "; an extractor on DOS or Windows makes folders of it");
  if (name[0] == '/')
    add_problem(pack, "name-absolute", Severity::error, at,
                std::string("the name begins with /: ") + exact + "; an extractor would write at the root of the disk");
  // A .. component also satisfies the dots test, so the two are chained with else and such a name
  // is reported once, under the more specific problem: "../x" gives name-parent, "a..b" or ".x"
  // gives name-dots.
  const bool parent = has_parent_component(name);
  if (parent)
    add_problem(pack, "name-parent", Severity::error, at,
                std::string("the name has a .. component: ") + exact + "; an extractor would write outside its folder");
  else if (darkplaces_refuses_dots(name))
    add_problem(pack, "name-dots", Severity::error, at,
                std::string("the name has .., //, ./ or /. in it or begins with a dot: ") + exact +
                    (name == "." || (name.size() >= 2 && name.compare(name.size() - 2, 2, "/.") == 0)
                         ? "; no extractor can make a file of a name that ends in ."
                         : ""));
  if (name.find(':') != std::string::npos)
    add_problem(pack, "name-drive", Severity::error, at,
                std::string("the name contains a colon: ") + exact + "; on DOS and Windows it names a drive");
  bool control = false, upper = false;
  // Taken as unsigned so that bytes from 0x80 up stay above 0x20; where char is signed they would
  // be negative and count as control characters.
  for (const unsigned char c : name) {
    control |= c < 0x20 || c == 0x7f;
    upper |= c >= 'A' && c <= 'Z';
  }
  if (control)
    add_problem(pack, "name-control", Severity::warning, at,
                "the name contains control characters: engines serve it by its exact bytes, but no game asks for "
                "such a name, and they garble listings");
  if (upper)
    add_problem(pack, "name-uppercase", Severity::error, at,
                "the name has upper-case letters: the original engine compares names exactly and the game asks for "
                "lower-case names, so it never finds this entry (darkplaces ignores case)");
  if (name.back() == '/')
    add_problem(pack, "name-trailing-slash", Severity::warning, at,
                "the name ends with /: it names a folder, which no game asks for, and an extractor makes a folder "
                "of it");
}

}  // namespace

// Names are judged one by one first, then against each other. The second part needs two passes,
// because an entry may come before the one that lies in a folder of its name: all folders are
// gathered before any name is looked up.
void check_names(LintPack& pack) {
  for (size_t i = 0; i < pack.entries.size(); ++i) check_name(pack, i);

  // Every folder some entry lies in ("maps" for "maps/e1m1.bsp"), with that entry.
  std::unordered_map<std::string_view, size_t> folders;
  // The map's keys are views of the name fields inside pack.entries, not copies, so the entries
  // must not be moved or changed while folders is in use.
  for (size_t i = 0; i < pack.entries.size(); ++i) {
    const std::string_view name(reinterpret_cast<const char*>(pack.entries[i].name), pack.entries[i].name_length);
    // Each slash ends one folder: "maps/a/b.bsp" files "maps" and "maps/a". emplace keeps what is
    // already there, so a folder shared by many entries stays with the lowest index. A slash at
    // position 0 is passed over, as the text before it is empty.
    for (size_t slash = name.find('/'); slash != std::string_view::npos; slash = name.find('/', slash + 1))
      if (slash > 0) folders.emplace(name.substr(0, slash), i);
  }
  if (folders.empty()) return;
  for (size_t i = 0; i < pack.entries.size(); ++i) {
    const std::string_view name(reinterpret_cast<const char*>(pack.entries[i].name), pack.entries[i].name_length);
    // The match is by exact bytes, so an entry "Maps" does not clash with the folder "maps" here,
    // nor does "maps/", whose slash is part of the name.
    const auto found = name.empty() ? folders.end() : folders.find(name);
    if (found == folders.end()) continue;
    const size_t inside = found->second;
    add_problem(pack, "name-is-folder", Severity::warning, int64_t(i),
                "index " + std::to_string(inside) + " (" + printable_bytes(entry_name(pack.entries[inside])) +
                    ") lies in a folder of this name: engines serve both, but no extractor can make a file and a "
                    "folder of one name");
  }
}
