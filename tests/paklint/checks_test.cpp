// PAKLINT's checks on packs made byte by byte: one pack per fault, each with exactly the
// problems (code, entry, severity) it must give and no others; a clean pack with one
// entry of every type looked into gives none. The same table is read from memory and
// from files, which must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "paklint/paklint.h"
#include "tests/paklint/pack_builder.h"
#include "tests/platform/test_support.h"

namespace {

using pak::Mdl;

// One problem as a row predicts it. The message is left out, so its wording can change without
// touching the table; messages have a test of their own further down.
struct Expect {
  std::string code;
  int64_t entry;
  Severity severity;
  Engines engines;
  // Orders by the same four fields that == compares. Sorting both lists with it brings equal sets
  // of problems into the same positions. If a field were missing here, two problems that differ
  // only in that field could end up in either order and fail the comparison.
  bool operator<(const Expect& o) const {
    return std::tie(code, entry, severity, engines) < std::tie(o.code, o.entry, o.severity, o.engines);
  }
  bool operator==(const Expect& o) const {
    return code == o.code && entry == o.entry && severity == o.severity && engines == o.engines;
  }
};
// Short forms that keep the table readable. Q and DP mark a problem that concerns one engine, QD
// one that concerns both. They are part of the comparison, so the right code with the wrong
// engines is a mismatch.
constexpr Severity E = Severity::error, W = Severity::warning;
constexpr Engines Q = ENGINE_QUAKE, DP = ENGINE_DARKPLACES, QD = BOTH_ENGINES;

std::string describe(const Expect& e) {
  return e.code + " entry " + std::to_string(e.entry) + (e.severity == E ? " error" : " warning") + " (" +
         engines_text(e.engines, ", ") + ")";
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Expect. Without it a failed comparison would print the struct's raw bytes.
void PrintTo(const Expect& e, std::ostream* os) { *os << describe(e); }

// An empty expect demands a pack without a single problem, warnings included. The field what is
// only a label for failure output.
struct Row {
  std::string what;
  std::string bytes;
  std::vector<Expect> expect;
};

std::string describe(const std::vector<Expect>& v) {
  std::string s;
  for (const Expect& e : v) s += "  " + describe(e) + "\n";
  return s.empty() ? "  (none)\n" : s;
}

// Reduces a report to the fields a row can predict. The sort discards the report's own order,
// which ProblemsComeErrorsFirstThenByEntry checks separately.
std::vector<Expect> found(const PackReport& r) {
  std::vector<Expect> v;
  for (const Problem& p : r.problems) v.push_back({p.code, p.entry, p.severity, p.engines});
  std::sort(v.begin(), v.end());
  return v;
}

// The parameter is a plain function pointer, so the lambdas in the table cannot capture anything.
// The change is applied to the description before pak::mdl writes it out, which lets a row make
// the header claim something the body does not hold, such as header_frames = 2 over a single
// frame.
std::string mdl_with(void (*change)(Mdl&)) {
  Mdl m;
  change(m);
  return pak::mdl(m);
}

// The names f0.cfg, f1.cfg and so on all differ and the data is empty, so the number of entries is
// the only thing that can be wrong. Even 65,537 entries take just 12 + 65,537 x 64 = 4,194,380
// bytes.
std::string many_entries(size_t n) {
  std::vector<FixtureEntry> entries;
  for (size_t i = 0; i < n; ++i) entries.push_back({"f" + std::to_string(i) + ".cfg", ""});
  return pack_bytes(entries);
}

// A map of pack_builder's with lump `lump`'s length set to `length` (its bytes stay).
std::string bsp_with_length(const std::string& mark, int lump, uint32_t length) {
  // The lump table follows the 4-byte version and has 8 bytes for each lump, the offset and then
  // the length, so the length of lump 1 is at 8 + 8 = 16. Only the stated length changes: 19 for
  // the planes is one byte short of a 20-byte plane record.
  return pak::bsp_marked(mark).replace(size_t(8 + 8 * lump), 4, le32(length));
}

// n includes the four characters of ".cfg" and must be at least 4, or the unsigned subtraction
// wraps round. A record's name field has 56 bytes, so 55 characters leave room for the terminating
// NUL and 56 leave none.
std::string name_of_length(size_t n) { return std::string(n - 4, 'x') + ".cfg"; }

// A problem of the pack as a whole carries NO_ENTRY, the others the index of an entry. Among equal
// names the later ones are reported: a.cfg three times gives duplicate at 1 and 2, not at 0. For
// names that differ only in case, the rows expect duplicate-case at the entry with the upper-case
// letter, whether it comes second (index 1) or first (index 0).
std::vector<Row> rows() {
  // These two chunks make a sound without problems, so each sound row can spoil one thing by
  // replacing or dropping a chunk or adding another. 0x80 is the zero level of unsigned 8-bit
  // samples.
  const std::string wav_fmt = riff_chunk("fmt ", pak::pcm_format());
  const std::string wav_data = riff_chunk("data", std::string(20, '\x80'));
  Mdl grouped_skin;
  // Each element of skin_pictures is one skin: 0 stands for a single picture, a larger number for
  // a group of that many. The row with a skin group of no pictures overwrites this model's group
  // count with 0; the count is at offset 88, after the 84-byte header and the 4-byte skin type.
  grouped_skin.skin_pictures = {2};
  const std::string group_mdl = pak::mdl(grouped_skin);
  // With a single entry, its problems have index 0. pack_bytes lays the pack out correctly around
  // it, so only the name or the contents can be at fault.
  const auto one = [](const std::string& name, const std::string& data) { return pack_bytes({{name, data}}); };
  // Rows built with raw_pack state their offsets by hand. The data starts at 12, after the header,
  // and the directory follows the data. In "aaaaXXbbbb" entry a is at 12 to 15, the gap at 16 and
  // 17, and entry b at 18. With "abcd" the directory starts at 16, so a record of offset 16 and
  // length 64 lies over the directory itself.
  return {
      {"a clean pack of every type looked into", pack_bytes(pak::clean_entries()), {}},
      {"an empty pack", pack_bytes({}), {{"empty-pack", NO_ENTRY, E, Q}}},
      {"limits reached but not passed",
       pack_bytes({{name_of_length(55), ""},
                   {"progs/edge.mdl", mdl_with([](Mdl& m) {
                      // Every value here is the largest that passes; the mdl-limits rows further
                      // down go beyond it. A frame member count of 0 is a single frame and counts
                      // as one, so {254, 0, 0} is 254 + 1 + 1 = 256 frames, while {200, 0, 56}
                      // below is 257.
                      m.verts = 1024;
                      m.tris = 2048;
                      m.skin_width = 640;
                      m.skin_height = 480;
                      m.frame_members = {254, 0, 0};
                    })},
                   {"progs/skins.mdl", mdl_with([](Mdl& m) { m.skin_pictures = std::vector<int32_t>(32, 0); })},
                   {"maps/old.bsp", pak::bsp_marked("2PSB")},
                   {"a.b/c.cfg", "a dot in a folder's name"},
                   {"gfx", "a name that is no entry's folder"}}),
       {}},

      {"the magic in lower case", pack_header(12, 0, "pack"), {{"not-a-pack", NO_ENTRY, E, QD}}},
      {"an empty file", "", {{"not-a-pack", NO_ENTRY, E, QD}}},
      {"another format", "GIF89a and the rest of a picture", {{"not-a-pack", NO_ENTRY, E, QD}}},
      {"a header cut short", std::string("PACK\x0c\0\0", 7), {{"header-short", NO_ENTRY, E, QD}}},
      {"a directory past the end", pack_header(1000, 64) + std::string(64, '\0'), {{"directory-outside-file", NO_ENTRY, E, QD}}},
      {"a directory at a negative offset", pack_header(-64, 64) + std::string(64, '\0'),
       {{"directory-outside-file", NO_ENTRY, E, QD}}},
      {"a directory of negative length", pack_header(12, -64), {{"directory-outside-file", NO_ENTRY, E, QD}}},
      {"a directory over the header", pack_header(4, 64) + std::string(56, '\0'), {{"directory-outside-file", NO_ENTRY, E, QD}}},
      {"a directory of 64 + 10 bytes", raw_pack("abcd", {pack_record("a.cfg", 12, 4)}, 10),
       {{"directory-length-not-multiple", NO_ENTRY, E, DP}}},
      {"the directory before the data", pack_header(12, 64) + pack_record("a.cfg", 76, 5) + "hello",
       {{"directory-not-at-end", NO_ENTRY, W, QD}}},
      {"two bytes between entries",
       raw_pack("aaaaXXbbbb", {pack_record("a.cfg", 12, 4), pack_record("b.cfg", 18, 4)}),
       {{"dead-space", NO_ENTRY, W, QD}}},
      {"bytes after the directory", pack_bytes({{"a.cfg", "aaaa"}}) + "trailing", {{"dead-space", NO_ENTRY, W, QD}}},
      {"2,049 entries", many_entries(2049), {{"too-many-entries", NO_ENTRY, E, Q}}},
      {"65,537 entries", many_entries(65537), {{"too-many-entries", NO_ENTRY, E, QD}}},
      {"a ZIP archive", std::string("PK\3\4") + std::string(40, '\0'), {{"zip-archive", NO_ENTRY, W, QD}}},
      {"an empty ZIP archive", std::string("PK\5\6") + std::string(18, '\0'), {{"zip-archive", NO_ENTRY, W, QD}}},
      {"2,048 entries", many_entries(2048), {}},

      {"an empty name", one("", "x"), {{"name-empty", 0, E, DP}}},
      {"a name of 56 characters", one(name_of_length(56), "x"), {{"name-unterminated", 0, E, QD}, {"name-too-long", 0, E, QD}}},
      {"a backslash", one("gfx\\a.cfg", "x"), {{"name-backslash", 0, E, DP}}},
      {"a leading slash", one("/a.cfg", "x"), {{"name-absolute", 0, E, DP}}},
      {"a leading ..", one("../a.cfg", "x"), {{"name-parent", 0, E, DP}}},
      {"a .. inside", one("maps/../a.cfg", "x"), {{"name-parent", 0, E, DP}}},
      {"two dots inside", one("notes..txt", "x"), {{"name-dots", 0, E, DP}}},
      {"three dots as a folder", one(".../a.cfg", "x"), {{"name-dots", 0, E, DP}}},
      {"two slashes", one("a//b.cfg", "x"), {{"name-dots", 0, E, DP}}},
      {"a ./ inside", one("a/./b.cfg", "x"), {{"name-dots", 0, E, DP}}},
      {"a leading dot", one(".a.cfg", "x"), {{"name-dots", 0, E, DP}}},
      {"a file whose name begins with a dot", one("a/.b.cfg", "x"), {{"name-dots", 0, E, DP}}},
      {"only a dot", one(".", "x"), {{"name-dots", 0, E, DP}}},
      {"ending in /.", one("a/.", "x"), {{"name-dots", 0, E, DP}}},
      {"a file named like a folder", pack_bytes({{"maps/e1m1.cfg", "1"}, {"maps", "2"}, {"maps/e1m2.cfg", "3"}}),
       {{"name-is-folder", 1, W, QD}}},
      {"a file named like a folder two levels down", pack_bytes({{"a/b", "1"}, {"a/b/c.cfg", "2"}}),
       {{"name-is-folder", 0, W, QD}}},
      {"a .. behind a backslash", one("a\\..\\b.cfg", "x"), {{"name-parent", 0, E, DP}, {"name-backslash", 0, E, DP}}},
      {"a drive letter", one("c:a.cfg", "x"), {{"name-drive", 0, E, DP}}},
      {"a tab", one("a\tb.cfg", "x"), {{"name-control", 0, W, QD}}},
      {"a delete character", one("a\x7f.cfg", "x"), {{"name-control", 0, W, QD}}},
      {"upper case", one("Gfx/A.cfg", "x"), {{"name-uppercase", 0, E, Q}}},
      {"a trailing slash", one("maps/", ""), {{"name-trailing-slash", 0, W, QD}}},
      {"one name twice", pack_bytes({{"a.cfg", "1"}, {"b.cfg", "2"}, {"a.cfg", "3"}}), {{"duplicate", 2, E, QD}}},
      {"one name three times", pack_bytes({{"a.cfg", "1"}, {"a.cfg", "2"}, {"a.cfg", "3"}}),
       {{"duplicate", 1, E, QD}, {"duplicate", 2, E, QD}}},
      {"names equal but for case", pack_bytes({{"a.cfg", "1"}, {"A.cfg", "2"}}),
       {{"duplicate-case", 1, E, DP}, {"name-uppercase", 1, E, Q}}},
      {"the upper-case one first", pack_bytes({{"A.cfg", "1"}, {"a.cfg", "2"}, {"A.cfg", "3"}}),
       {{"name-uppercase", 0, E, Q}, {"duplicate-case", 0, E, DP}, {"duplicate", 2, E, QD}, {"name-uppercase", 2, E, Q}}},

      {"data past the end", raw_pack("abc", {pack_record("a.cfg", 12, 1000)}), {{"entry-outside-file", 0, E, QD}}},
      {"a negative length", raw_pack("", {pack_record("a.cfg", 12, -1)}), {{"entry-outside-file", 0, E, QD}}},
      {"a negative offset", raw_pack("", {pack_record("a.cfg", -5, 1)}), {{"entry-outside-file", 0, E, QD}}},
      {"data over the header", raw_pack("abcd", {pack_record("a.cfg", 12, 4), pack_record("b.cfg", 0, 12)}),
       {{"entry-overlaps-header-or-directory", 1, W, QD}}},
      {"data over the directory", raw_pack("abcd", {pack_record("a.cfg", 12, 4), pack_record("b.cfg", 16, 64)}),
       {{"entry-overlaps-header-or-directory", 1, W, QD}}},
      {"two names for the same data", raw_pack("abcd", {pack_record("a.cfg", 12, 4), pack_record("b.cfg", 12, 4)}),
       {{"entries-share-data", 1, W, QD}}},
      {"data that overlaps", raw_pack("abcdef", {pack_record("a.cfg", 12, 4), pack_record("b.cfg", 14, 4)}),
       {{"entries-overlap", 1, W, QD}}},
      {"data inside other data", raw_pack("abcdef", {pack_record("a.cfg", 12, 6), pack_record("b.cfg", 13, 2)}),
       {{"entries-overlap", 1, W, QD}}},
      {"zero-length entries anywhere", raw_pack("ab", {pack_record("a.cfg", 12, 2), pack_record("b.cfg", 13, 0)}), {}},

      {"a picture cut short", one("gfx/a.lmp", pak::lmp(4, 4).substr(0, 10)), {{"lmp-size", 0, E, QD}}},
      {"a picture of width 0", one("gfx/a.lmp", pak::lmp(0, 5)), {{"lmp-size", 0, E, QD}}},
      {"a picture of negative height", one("gfx/a.lmp", pak::lmp(4, -1) + "abcd"), {{"lmp-size", 0, E, QD}}},
      {"a picture with bytes after it", one("gfx/A.LMP", pak::lmp(4, 4, 3)),
       {{"lmp-size", 0, W, QD}, {"name-uppercase", 0, E, Q}}},
      {"a picture without its header", one("gfx/a.lmp", "abc"), {{"lmp-size", 0, E, QD}}},
      {"a registration table of zeros", one("gfx/pop.lmp", std::string(256, '\0')), {{"pop-table", 0, E, Q}}},
      {"a registration table cut short", one("gfx/pop.lmp", std::string(255, '\0')), {{"pop-table", 0, E, Q}}},
      {"a registration table in upper case", one("GFX/POP.LMP", std::string(256, '\0')),
       {{"name-uppercase", 0, E, Q}}},
      {"a palette too short", one("gfx/palette.lmp", std::string(700, '\0')), {{"lmp-size", 0, E, QD}}},

      {"no RIFF", one("a.wav", "RIFX" + le32(4) + "WAVE" + wav_fmt + wav_data), {{"wav-header", 0, E, QD}}},
      {"not WAVE", one("a.wav", "RIFF" + le32(4) + "AVI " + wav_fmt + wav_data), {{"wav-header", 0, E, QD}}},
      {"a sound of 5 bytes", one("a.wav", "RIFF0"), {{"wav-header", 0, E, QD}}},
      {"no fmt chunk", one("a.wav", pak::wav(wav_data)), {{"wav-header", 0, E, QD}}},
      {"no data chunk", one("a.wav", pak::wav(wav_fmt + riff_chunk("LIST", "xy"))), {{"wav-header", 0, E, QD}}},
      {"a data chunk past the end", one("a.wav", pak::wav(wav_fmt + pak::chunk_head("data", 1000) + "0123456789")),
       {{"wav-header", 0, E, QD}}},
      {"a data chunk of negative length", one("a.wav", pak::wav(wav_fmt + pak::chunk_head("data", 0xfffffff0u) + "01")),
       {{"wav-header", 0, E, QD}}},
      {"a short fmt chunk", one("a.wav", pak::wav(riff_chunk("fmt ", "abcd") + wav_data)), {{"wav-header", 0, E, QD}}},
      {"a chunk past the end before data",
       one("a.wav", pak::wav(wav_fmt + pak::chunk_head("LIST", 5000) + "zz" + wav_data)), {{"wav-header", 0, E, QD}}},
      {"a chunk past the end after data", one("a.wav", pak::wav(wav_fmt + wav_data + pak::chunk_head("ID3 ", 999) + "z")),
       {{"wav-header", 0, W, QD}}},
      {"an odd data chunk without its pad byte at the end",
       one("a.wav", pak::wav(wav_fmt).substr(0) + "data" + le32(3) + "abc"), {}},
      {"not PCM", one("a.wav", pak::wav(riff_chunk("fmt ", pak::pcm_format(3)) + wav_data)), {{"wav-format", 0, E, QD}}},
      {"stereo", one("a.wav", pak::wav(riff_chunk("fmt ", pak::pcm_format(1, 2)) + wav_data)), {{"wav-format", 0, E, Q}}},
      {"stereo and 24-bit", one("a.wav", pak::wav(riff_chunk("fmt ", pak::pcm_format(1, 2, 11025, 24)) + wav_data)),
       {{"wav-format", 0, E, QD}}},
      {"24-bit", one("a.wav", pak::wav(riff_chunk("fmt ", pak::pcm_format(1, 1, 11025, 24)) + wav_data)),
       {{"wav-format", 0, E, QD}}},
      {"a rate of 0", one("a.wav", pak::wav(riff_chunk("fmt ", pak::pcm_format(1, 1, 0)) + wav_data)),
       {{"wav-format", 0, E, QD}}},

      {"a model without IDPO", one("a.mdl", mdl_with([](Mdl& m) { m.ident = "IDP2"; })), {{"mdl-header", 0, E, QD}}},
      {"a model of version 5", one("a.mdl", mdl_with([](Mdl& m) { m.version = 5; })), {{"mdl-header", 0, E, QD}}},
      {"a model shorter than its header", one("a.mdl", pak::mdl(Mdl{}).substr(0, 60)), {{"mdl-header", 0, E, QD}}},
      {"a model without vertices", one("a.mdl", mdl_with([](Mdl& m) { m.header_verts = 0; })), {{"mdl-header", 0, E, QD}}},
      {"a model with -5 frames", one("a.mdl", mdl_with([](Mdl& m) { m.header_frames = -5; })), {{"mdl-header", 0, E, QD}}},
      {"a model cut by one byte", one("a.mdl", mdl_with([](Mdl& m) { m.cut = 1; })), {{"mdl-header", 0, E, QD}}},
      {"a model that claims one frame more", one("a.mdl", mdl_with([](Mdl& m) { m.header_frames = 2; })),
       {{"mdl-header", 0, E, QD}}},
      {"a model that claims one skin more", one("a.mdl", mdl_with([](Mdl& m) { m.header_skins = 2; })),
       {{"mdl-header", 0, E, QD}}},
      {"a triangle on a vertex the model lacks", one("a.mdl", mdl_with([](Mdl& m) { m.bad_vertex = 3; })),
       {{"mdl-header", 0, E, QD}}},
      {"a skin group of no pictures", one("a.mdl", patched(group_mdl, 84 + 4, le32(0))), {{"mdl-header", 0, E, QD}}},
      {"a frame interval of 0", one("a.mdl", mdl_with([](Mdl& m) {
                                      // The interval is stored with a group, so the model needs
                                      // one: a group of two frames. Only Quake is expected to
                                      // object to an interval of 0.
                                      m.frame_members = {2};
                                      m.interval = 0.0f;
                                    })),
       {{"mdl-header", 0, E, Q}}},
      {"a frame interval of 0 in a model cut short", one("a.mdl", mdl_with([](Mdl& m) {
                                                        // Two faults in one model give a single mdl-header
                                                        // problem. The interval alone concerns Quake, but
                                                        // the missing byte concerns both engines, so the
                                                        // expected engines are QD. A check that stopped at
                                                        // the interval would report too few.
                                                        m.frame_members = {2};
                                                        m.interval = 0.0f;
                                                        m.cut = 1;
                                                      })),
       {{"mdl-header", 0, E, QD}}},
      {"a skin interval of 0", one("a.mdl", mdl_with([](Mdl& m) {
                                     // The same rule on the skin side: a skin of two pictures
                                     // forms a group and so carries intervals.
                                     m.skin_pictures = {2};
                                     m.interval = 0.0f;
                                   })),
       {{"mdl-header", 0, E, Q}}},
      {"a frame group of huge count", one("a.mdl", mdl_with([](Mdl& m) {
                                            // The count of this one-frame group is at 84 (header)
                                            // + 68 (skin type and 64 pixels) + 36 (three vertices
                                            // of 12 bytes) + 16 (one triangle) + 4 (frame type) =
                                            // 208. Multiplied by the size of a frame, 0x7fffffff
                                            // no longer fits in 32 bits, so a size computed that
                                            // narrowly could wrap and seem to fit the entry.
                                            m.frame_members = {1};
                                            m.cut = 0;
                                          }).replace(84 + (4 + 64) + 3 * 12 + 16 + 4, 4, le32(0x7fffffff))),
       {{"mdl-header", 0, E, QD}}},
      {"1,025 vertices", one("a.mdl", mdl_with([](Mdl& m) { m.verts = 1025; })), {{"mdl-limits", 0, E, Q}}},
      {"2,049 triangles", one("a.mdl", mdl_with([](Mdl& m) { m.tris = 2049; })), {{"mdl-limits", 0, E, Q}}},
      {"33 skins", one("a.mdl", mdl_with([](Mdl& m) { m.skin_pictures = std::vector<int32_t>(33, 0); })),
       {{"mdl-limits", 0, E, Q}}},
      {"a skin 481 pixels tall", one("a.mdl", mdl_with([](Mdl& m) { m.skin_height = 481; })), {{"mdl-limits", 0, E, Q}}},
      {"a skin of 1,024 x 301 pixels", one("a.mdl", mdl_with([](Mdl& m) {
                                             // A height of 301 is well below the 480 allowed
                                             // above, and 1,024 is a multiple of 4, so neither of
                                             // those explains the problem. What is exceeded is the
                                             // area: 1,024 x 301 = 308,224 pixels against 640 x
                                             // 480 = 307,200.
                                             m.skin_width = 1024;
                                             m.skin_height = 301;
                                           })),
       {{"mdl-limits", 0, E, Q}}},
      {"a skin 6 pixels wide", one("a.mdl", mdl_with([](Mdl& m) { m.skin_width = 6; })), {{"mdl-limits", 0, E, Q}}},
      {"257 frames in groups", one("a.mdl", mdl_with([](Mdl& m) { m.frame_members = {200, 0, 56}; })),
       {{"mdl-limits", 0, E, Q}}},

      {"a map of version 30", one("maps/a.bsp", pak::bsp(30)), {{"bsp-version", 0, E, Q}}},
      {"a map of version 28", one("maps/a.bsp", pak::bsp(28)), {{"bsp-version", 0, E, QD}}},
      {"a map whose faces run past it", one("maps/a.bsp", pak::bsp_marked(le32(29), -1, 14)), {{"bsp-lumps", 0, E, QD}}},
      {"a map without faces", one("maps/a.bsp", pak::bsp_marked(le32(29), 7)), {{"bsp-lumps", 0, E, QD}}},
      {"a map without visibility or light", one("maps/a.bsp", pak::bsp_marked("BSP2", 4)), {}},
      {"a map without clip nodes", one("maps/a.bsp", pak::bsp_marked(le32(29), 9)), {}},
      {"a map whose planes are one byte short", one("maps/a.bsp", bsp_with_length(le32(29), 1, 19)),
       {{"bsp-lumps", 0, E, QD}}},
      {"a map of one and a half mark surfaces", one("maps/a.bsp", bsp_with_length(le32(29), 11, 3)),
       {{"bsp-lumps", 0, E, QD}}},
      {"a BSP2 map with nodes of version 29's size", one("maps/a.bsp", bsp_with_length("BSP2", 5, 24)),
       {{"bsp-lumps", 0, E, QD}}},
      {"a 2PSB map with leaves of BSP2's size", one("maps/a.bsp", bsp_with_length("2PSB", 10, 44)),
       {{"bsp-lumps", 0, E, QD}}},
      {"a map whose lighting and visibility are of odd length",
       one("maps/a.bsp", bsp_with_length(le32(29), 8, 7).replace(4 + 8 * 4 + 4, 4, le32(5))), {}},
      {"a map of just its version", one("maps/a.bsp", le32(29) + std::string(8, '\0')), {{"bsp-lumps", 0, E, QD}}},
      {"a map of 3 bytes", one("maps/a.bsp", std::string("\x1d\0\0", 3)), {{"bsp-version", 0, E, QD}}},
      {"a sprite without IDSP", one("a.spr", pak::spr("IDSQ")), {{"spr-header", 0, E, QD}}},
      {"a sprite of version 2", one("a.spr", pak::spr("IDSP", 2)), {{"spr-header", 0, E, Q}}},
      {"a sprite of version 3", one("a.spr", pak::spr("IDSP", 3)), {{"spr-header", 0, E, QD}}},
      {"a sprite without frames", one("a.spr", pak::spr("IDSP", 1, 0)), {{"spr-header", 0, E, QD}}},
      {"a sprite shorter than its header", one("a.spr", pak::spr().substr(0, 20)), {{"spr-header", 0, E, QD}}},
  };
}

// The whole lists are compared, so a problem too many fails a row just as a missing one does. That
// also guards against one fault setting off further checks that have nothing to add.
TEST(PaklintChecks, EachPackGivesExactlyItsProblems) {
  for (const Row& row : rows()) {
    const PackReport r = lint_pack_memory(reinterpret_cast<const uint8_t*>(row.bytes.data()), row.bytes.size());
    std::vector<Expect> want = row.expect;
    // Rows list their problems in any convenient order. For the name of 56 characters
    // name-unterminated is written first, but name-too-long sorts before it.
    std::sort(want.begin(), want.end());
    const std::vector<Expect> got = found(r);
    std::string messages;
    // The messages are gathered only to be printed when a row fails; their text is not compared
    // here.
    for (const Problem& p : r.problems) messages += "  " + std::string(p.code) + ": " + p.message + "\n";
    EXPECT_EQ(got, want) << row.what << "\nexpected:\n" << describe(want) << "found:\n" << describe(got) << messages;
    // A malformed pack still counts as read. The flag must stay false even for an empty file or a
    // header cut short.
    EXPECT_FALSE(r.unreadable) << row.what;
  }
}

// Every code has a pack of its own in the table (but those that need a real file: the
// unreadable one and a pack over 2 GiB, tested below).
TEST(PaklintChecks, TheTableCoversEveryCode) {
  // Taken from what the rows expect, not from what the checks report. The test above ties the two
  // together, so a code that gets into this list has also been seen in a real report.
  std::vector<std::string> covered;
  for (const Row& row : rows())
    for (const Expect& e : row.expect) covered.push_back(e.code);
  // PROBLEM_CODES is the full list, so a code added there without a row in the table fails here by
  // name.
  for (size_t i = 0; i < PROBLEM_CODE_COUNT; ++i) {
    const std::string code = PROBLEM_CODES[i].code;
    if (code == "unreadable" || code == "pack-over-2gib") continue;
    EXPECT_NE(std::find(covered.begin(), covered.end(), code), covered.end()) << code;
  }
}

// The file reader reads in windows and the memory reader does not: both must see the same,
// with the usual window and with one so small that every record crosses its edges.
TEST(PaklintChecks, FilesGiveWhatMemoryGives) {
  TempDir dir;
  // Gives each combination of row and window a file of its own, so no round can read a pack
  // written by an earlier one.
  size_t n = 0;
  for (const Row& row : rows())
    for (const size_t window : {SOURCE_WINDOW_BYTES, size_t(7)}) {
      const std::string path = "pack" + std::to_string(n++) + ".pak";
      write_file(path, row.bytes);
      const PackReport from_file = lint_pack_file(path, window);
      const PackReport from_memory = lint_pack_memory(reinterpret_cast<const uint8_t*>(row.bytes.data()), row.bytes.size());
      // This has to be an ASSERT: the loop below indexes both lists by the size of the first, and
      // a shorter second list would be read past its end.
      ASSERT_EQ(from_file.problems.size(), from_memory.problems.size()) << row.what;
      EXPECT_EQ(from_file.entries, from_memory.entries) << row.what;
      // Unlike found(), this compares position by position without sorting, so both readers must
      // also give the problems in the same order.
      for (size_t i = 0; i < from_file.problems.size(); ++i) {
        EXPECT_STREQ(from_file.problems[i].code, from_memory.problems[i].code) << row.what;
        EXPECT_EQ(from_file.problems[i].message, from_memory.problems[i].message) << row.what;
        EXPECT_EQ(from_file.problems[i].name, from_memory.problems[i].name) << row.what;
      }
    }
}

// A model whose frames run over many windows of the file reader, walked to its end.
TEST(PaklintChecks, ALargeModelIsWalkedThroughTheFile) {
  TempDir dir;
  // All values stay within the limits tested above, so the whole model must come out without a
  // problem. Its frames are 119 single ones and a group of 9, 128 in all. At 24 + 4 x 700 = 2,824
  // bytes each they take 361,472 bytes, after four skin pictures of 296 x 194 = 57,424 bytes.
  Mdl m;
  m.verts = 700;
  m.tris = 900;
  m.skin_width = 296;
  m.skin_height = 194;
  m.skin_pictures = {0, 3};
  m.frame_members = std::vector<int32_t>(120, 0);
  // A group in the middle makes the walk change from single frames to a group and back, so a wrong
  // size for the group's own fields would misplace all the frames after it.
  m.frame_members[40] = 9;
  const std::string good = pack_bytes({{"progs/player.mdl", pak::mdl(m)}});
  write_file("good.pak", good);
  EXPECT_TRUE(lint_pack_file("good.pak").problems.empty());
  EXPECT_TRUE(lint_pack_file("good.pak", 100).problems.empty());
  // One byte less at the very end shows only to a walk that gets through every frame. The pack is
  // built anew around the shorter model, so its directory is correct and mdl-header is the only
  // problem.
  m.cut = 1;
  write_file("cut.pak", pack_bytes({{"progs/player.mdl", pak::mdl(m)}}));
  const PackReport cut = lint_pack_file("cut.pak");
  ASSERT_EQ(cut.problems.size(), 1u);
  EXPECT_STREQ(cut.problems[0].code, "mdl-header");
}

TEST(PaklintChecks, MessagesSayWhatIsWrong) {
  // Looks at the first problem only, so the packs below are made to have their problem of interest
  // in front. A report without problems gives "(none)", which fails as a readable mismatch instead
  // of indexing an empty list.
  const auto first_message = [](const std::string& bytes) {
    const PackReport r = lint_pack_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return r.problems.empty() ? std::string("(none)") : r.problems[0].message;
  };
  // Entry a is at 12 to 15, XX at 16 and 17, entry b at 18 to 21, YYY at 22 to 24, and the
  // directory follows. That makes 2 + 3 = 5 bytes in two gaps, the larger at offset 22. This
  // message is compared whole, the others by a telling part.
  EXPECT_EQ(first_message(raw_pack("aaaaXXbbbbYYY", {pack_record("a.cfg", 12, 4), pack_record("b.cfg", 18, 4)})),
            "5 bytes in 2 gaps belong to no entry, the header or the directory (the largest: 3 bytes at offset 22): "
            "engines ignore them; a rebuild drops them");
  // Padding to multiples of 4, as one packer writes it.
  EXPECT_NE(first_message(raw_pack("aaaXbbbb", {pack_record("a.cfg", 12, 3), pack_record("b.cfg", 16, 4)}))
                .find("they pad entries to offsets that are multiples of 4"),
            std::string::npos);
  // A pack that is also a ZIP archive keeps the archive's records in its gaps.
  EXPECT_NE(first_message(raw_pack(std::string("PK\3\4") + "zipheader", {pack_record("a.cfg", 12, 0)})).find("ZIP records"), std::string::npos);
  // The problem itself belongs to index 1, the later copy; the message has to point back to the
  // earlier one.
  EXPECT_NE(first_message(pack_bytes({{"a.cfg", "1"}, {"a.cfg", "2"}})).find("index 0 has the same name"),
            std::string::npos);
  // The numbers come from the picture's own header: 8 bytes for width and height plus 4 x 4 pixels
  // make 24, against the 10 bytes that substr leaves.
  EXPECT_NE(first_message(pack_bytes({{"gfx/a.lmp", pak::lmp(4, 4).substr(0, 10)}}))
                .find("a 4 x 4 picture needs 8 + 16 = 24 bytes, but the entry has 10"),
            std::string::npos);
  // Entry counts are written with a thousands separator, the vertex count in the next check
  // without one.
  EXPECT_NE(first_message(many_entries(2049)).find("2,049 entries"), std::string::npos);
  EXPECT_NE(first_message(pack_bytes({{"a.mdl", mdl_with([](Mdl& m) { m.verts = 1025; })}})).find("1025 vertices"),
            std::string::npos);
}

// Names reach the report as stored: all 56 bytes of an unterminated one, control
// characters too (the reports escape them).
TEST(PaklintChecks, ProblemsCarryTheNameAsStored) {
  const std::string long_name = name_of_length(56);
  const std::string bytes = pack_bytes({{long_name, "x"}, {std::string("a\x01\xe9.cfg"), "y"}});
  const PackReport r = lint_pack_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // The 56-character name gives two errors, name-unterminated and name-too-long, and the control
  // character in the second name gives one warning. As errors come first, index 2 is the warning
  // about the second entry.
  ASSERT_EQ(r.problems.size(), 3u);
  EXPECT_EQ(r.problems[0].name, long_name);
  // An entry's name can itself be empty, so the text alone could not tell whether a problem has a
  // name; the flag does.
  EXPECT_TRUE(r.problems[0].has_name);
  EXPECT_EQ(r.problems[2].name, "a\x01\xe9.cfg");
  EXPECT_EQ(r.entries, 2u);
}

TEST(PaklintChecks, ProblemsComeErrorsFirstThenByEntry) {
  // Entries 0 and 2 have an upper-case letter, entry 2 also repeats the name of entry 0, the
  // picture has one byte too many, and "xx" after the directory is dead space. This gives three
  // errors and two warnings.
  const std::string bytes = pack_bytes({{"B.cfg", "1"}, {"gfx/a.lmp", pak::lmp(2, 2, 1)}, {"B.cfg", "2"}}) + "xx";
  const PackReport r = lint_pack_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::vector<std::pair<std::string, int64_t>> order;
  for (const Problem& p : r.problems) order.push_back({p.code, p.entry});
  // The three errors precede the warnings although one of them belongs to entry 2 and a warning to
  // entry 1. Within the warnings a problem of the whole pack comes before those of entries. The
  // two errors of entry 2 are not in alphabetical order of their codes, so sorting the report by
  // code would break this.
  const std::vector<std::pair<std::string, int64_t>> want = {
      {"name-uppercase", 0}, {"name-uppercase", 2}, {"duplicate", 2}, {"dead-space", NO_ENTRY}, {"lmp-size", 1}};
  EXPECT_EQ(order, want);
}

// A directory larger than PAKLINT reads: the first records are checked and the report says so.
TEST(PaklintChecks, AHugeDirectoryIsCheckedUpToTheLimit) {
  const std::string bytes = many_entries(3000);
  // Opens the source directly because this test passes its own limit to lint_pack as the third
  // argument. That way 3,000 entries are enough to go beyond it.
  PakSource source;
  open_memory_source(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), source);
  PackReport r;
  lint_pack(source, r, 2500);
  EXPECT_EQ(r.entries, 2500u);
  // The cut-off directory is not a problem of its own: it is told in the message of
  // too-many-entries, which 3,000 entries give anyway.
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_STREQ(r.problems[0].code, "too-many-entries");
  EXPECT_NE(r.problems[0].message.find("only the first 2,500 of the 3,000 entries are checked"), std::string::npos)
      << r.problems[0].message;
  // A second run over the same source, with a report of its own, must not depend on where the
  // first one stopped. Only 100 records are checked, far below Quake's 2,048, and yet the problem
  // remains, so the count has to come from the directory's length and not from the records read.
  PackReport small;
  lint_pack(source, small, 100);
  EXPECT_EQ(small.entries, 100u);
  ASSERT_EQ(small.problems.size(), 1u);
}

}  // namespace
