// PAKLINT's verdict per engine family against what two real engines do with the same
// packs: darkplaces (Debian's darkplaces-server) and quakespasm (dedicated), which keeps
// the original engine's loader. Each pack of the table is put in a game folder as pak0.pak
// (and pak1.pak where a case needs a second pack) and each engine, with a time limit, runs
// `path` and then `exec` of a name for each entry to probe, each entry a cfg that echoes a
// marker of its own. An engine did fine with a pack when it did not stop, listed the pack
// in its search path and printed every probe's marker; that must be exactly when PAKLINT,
// limited to that engine's family, finds no error. Names are asked in lower case, as the
// game asks for them.
//
// Sounds and pictures are judged by the engines' clients (SDL's offscreen video and dummy
// audio): each loads a sound it is told to `play`, and darkplaces' a picture it is told to
// `fixtrans`.
//
// quakespasm needs a base game folder with gfx.wad (an empty WAD2 made here) and the
// registration table gfx/pop.lmp (from ../shared/realdata), since it plays a game folder
// of its own only as the registered game; and a home folder of the test's own.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "paklint/paklint.h"
#include "tests/paklint/pack_builder.h"
#include "tests/platform/run_binary.h"

namespace fs = std::filesystem;

namespace {

const char* const DARKPLACES = "/usr/games/darkplaces-server";
const char* const DARKPLACES_CLIENT = "/usr/games/darkplaces";
const char* const QUAKESPASM = "/usr/games/quakespasm";
const char* const TIMEOUT = "/usr/bin/timeout";
const std::string POP_TABLE = std::string(ZEB_REALDATA_DIR) + "/librequake/lq1/gfx/pop.lmp";

struct Probe {
  std::string name;    // as asked
  std::string marker;  // what the entry's own bytes echo
};

struct Case {
  std::string what;
  std::vector<std::string> packs;  // pak0.pak (the one PAKLINT reads), pak1.pak, ...
  std::vector<Probe> probes;
  // A map darkplaces loads last ("map NAME"), for maps/NAME.bsp: it loads the map before
  // the game's code, so it took the map when it goes on to look for progs.dat (and stops
  // there, as the folder has none).
  std::string map = "";
  // A model or sprite darkplaces loads last ("modeldecompile NAME", which loads it and
  // writes it out as text): it took it when it ends without an error.
  std::string model = "";
  std::string model_bytes = "";  // its bytes
  // Bytes written into pak0.pak at `far_at`, past its end: a sparse file, for packs over
  // 2 GiB.
  uint64_t far_at = 0;
  std::string far = "";
  // The engines that judge the case: quakespasm, built on id's GL renderer, raises some of
  // its model limits and checks no model interval, and reads on past a model without a
  // word; for those the quake family's verdict is the original engine's alone.
  Engines judged_by = BOTH_ENGINES;
  // A sound the engines' clients play (`play NAME`, for sound/NAME), which loads it; they
  // took it when `soundlist` then lists it loaded. The dedicated engines load no sounds.
  std::string sound = "";
  // A picture darkplaces' client loads (`fixtrans NAME`, which loads it and says whether
  // it changed it): it took it when it says so, not "Couldn't load". quakespasm reads a
  // picture cut short on unchecked, so pictures are darkplaces' alone.
  std::string picture = "";
};

const std::string REAL_PACK = std::string(ZEB_REALDATA_DIR) + "/paks/lq_sample_qpakman.pak";

// The real map of the sample pack, or nothing.
std::string real_map() {
  if (!fs::exists(REAL_PACK)) return {};
  const std::string pack = read_file(REAL_PACK);
  const uint32_t offset = le32_at(pack, 4), length = le32_at(pack, 8);
  for (uint32_t at = offset; at < offset + length; at += 64)
    if (std::string(pack.data() + at) == "maps/start.bsp") return pack.substr(le32_at(pack, at + 56), le32_at(pack, at + 60));
  return {};
}

// The map with lump `lump`'s length set to `length`.
std::string with_lump_length(std::string map, int lump, uint32_t length) {
  return map.replace(size_t(4 + 8 * lump + 4), 4, le32(length));
}

std::string cfg(const std::string& marker) { return "echo " + marker + "\n"; }

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// A pack of cfg entries, each echoing MARK<index>, probed by its name in lower case.
Case cfg_case(const std::string& what, const std::vector<std::string>& names) {
  std::vector<FixtureEntry> entries;
  std::vector<Probe> probes;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string marker = "MARK" + std::to_string(i) + "X";
    entries.push_back({names[i], cfg(marker)});
    probes.push_back({lower(names[i]), marker});
  }
  return {what, {pack_bytes(entries)}, probes};
}

std::vector<Case> cases() {
  const std::string a = cfg("AAAX"), b = cfg("BBBX");
  std::vector<Case> all = {
      cfg_case("a clean pack", {"a.cfg", "maps/b.cfg", "x.y/z.cfg"}),
      cfg_case("a name that ends with /", {"a.cfg/"}),
      cfg_case("a name with a control character", {"a\x01" "b.cfg"}),
      cfg_case("a file named like a folder", {"maps", "maps/b.cfg"}),
      cfg_case("an empty name", {""}),
      cfg_case("a name that fills its field", {std::string(52, 'x') + ".cfg"}),
      cfg_case("a backslash", {"a\\b.cfg"}),
      cfg_case("a leading slash", {"/a.cfg"}),
      cfg_case("a .. component", {"../a.cfg"}),
      cfg_case("a drive", {"c:a.cfg"}),
      cfg_case("two dots inside", {"notes..cfg"}),
      cfg_case("two slashes", {"a//b.cfg"}),
      cfg_case("a ./ inside", {"a/./b.cfg"}),
      cfg_case("a name of a dot", {"a/.b.cfg"}),
      cfg_case("a leading dot", {".a.cfg"}),
      cfg_case("only a dot", {"."}),
      cfg_case("a name that ends with /.", {"a/."}),
      cfg_case("upper case", {"Up.cfg"}),
      cfg_case("one name twice", {"a.cfg", "a.cfg"}),
      cfg_case("one name twice after another", {"b.cfg", "a.cfg", "a.cfg"}),
      cfg_case("names equal but for case", {"c.cfg", "C.cfg"}),
      {"a directory of 64 + 10 bytes", {raw_pack(a, {pack_record("a.cfg", 12, int32_t(a.size()))}, 10)}, {{"a.cfg", "AAAX"}}},
      {"the directory before the data",
       {pack_header(12, 64) + pack_record("a.cfg", 76, int32_t(a.size())) + a},
       {{"a.cfg", "AAAX"}}},
      {"bytes between entries",
       {raw_pack(a + "XXXX" + b, {pack_record("a.cfg", 12, int32_t(a.size())),
                                  pack_record("b.cfg", int32_t(16 + a.size()), int32_t(b.size()))})},
       {{"a.cfg", "AAAX"}, {"b.cfg", "BBBX"}}},
      {"two names for the same data",
       {raw_pack(a, {pack_record("a.cfg", 12, int32_t(a.size())), pack_record("b.cfg", 12, int32_t(a.size()))})},
       {{"a.cfg", "AAAX"}, {"b.cfg", "AAAX"}}},
      {"data that overlaps",
       {raw_pack(a + b, {pack_record("a.cfg", 12, int32_t(a.size() + b.size())),
                         pack_record("b.cfg", int32_t(12 + a.size()), int32_t(b.size()))})},
       {{"a.cfg", "AAAX"}, {"b.cfg", "BBBX"}}},
      {"an entry at a negative offset", {raw_pack(a, {pack_record("a.cfg", -5, 4)})}, {{"a.cfg", "AAAX"}}},
      {"an empty pack before another", {pack_bytes({}), pack_bytes({{"a.cfg", a}})}, {{"a.cfg", "AAAX"}}},
      {"a pack that is no pack", {"PACX" + pack_bytes({{"a.cfg", a}}).substr(4)}, {{"a.cfg", "AAAX"}}},
      {"a header cut short", {std::string("PACK\x0c\0\0", 7)}, {}},
      {"a directory at a negative offset",
       {pack_header(-64, 64) + a + pack_record("a.cfg", 12, int32_t(a.size()))},
       {{"a.cfg", "AAAX"}}},
      // The second record is cut after its name.
      {"a directory past the end",
       {pack_header(int32_t(12 + a.size() + b.size()), 128) + a + b + pack_record("a.cfg", 12, int32_t(a.size())) +
        pack_record("b.cfg", int32_t(12 + a.size()), int32_t(b.size())).substr(0, 56)},
       {{"a.cfg", "AAAX"}, {"b.cfg", "BBBX"}}},
      {"a directory over the header", {pack_header(4, 64) + a}, {{"a.cfg", "AAAX"}}},
      {"a registration table of zeros", {pack_bytes({{"gfx/pop.lmp", std::string(256, '\0')}, {"a.cfg", a}})},
       {{"a.cfg", "AAAX"}}},
  };
  std::vector<FixtureEntry> many;
  for (size_t i = 0; i < 2049; ++i) many.push_back({"f" + std::to_string(i) + ".cfg", ""});
  many.push_back({"last.cfg", a});
  all.push_back({"2,050 entries", {pack_bytes(many)}, {{"last.cfg", "AAAX"}}});
  const std::string map = real_map();
  if (!map.empty()) {
    const auto map_case = [](const std::string& what, const std::string& bytes) {
      return Case{what, {pack_bytes({{"maps/a.bsp", bytes}})}, {}, "a"};
    };
    all.push_back(map_case("a real map", map));
    all.push_back(map_case("a real map marked version 30", le32(30) + map.substr(4)));
    all.push_back(map_case("a real map marked version 28", le32(28) + map.substr(4)));
    // darkplaces refuses a lump past the map's end; quakespasm reads on past it unchecked,
    // into whatever lies there, and crashes or not by that.
    all.push_back(map_case("a map with a lump far past it", map.substr(0, 4 + 8 * 2) + le32(10000000) + map.substr(4 + 8 * 2 + 4)));
    all.back().judged_by = ENGINE_DARKPLACES;
    all.push_back(map_case("a map without faces", with_lump_length(map, 7, 0)));
    all.push_back(map_case("a map without leaves", with_lump_length(map, 10, 0)));
    all.push_back(map_case("a map without visibility", with_lump_length(map, 4, 0)));
    all.push_back(map_case("a map without clip nodes", with_lump_length(map, 9, 0)));
    // A lump one byte short of a whole number of its records; lighting is a lump of bytes.
    for (const auto& [lump, name] : std::vector<std::pair<int, std::string>>{
             {1, "planes"}, {3, "vertices"}, {5, "nodes"}, {6, "texinfo"}, {7, "faces"}, {9, "clip nodes"},
             {10, "leaves"}, {11, "mark surfaces"}, {12, "edges"}, {13, "surface edges"}, {14, "models"},
             {8, "lighting"}})
      all.push_back(map_case("a map whose " + name + " are one byte short",
                             with_lump_length(map, lump, le32_at(map, size_t(8 + 8 * lump)) - 1)));
  }
  const auto model_case = [](const std::string& what, const std::string& name, const std::string& bytes,
                              Engines judged_by = BOTH_ENGINES) {
    Case c{what, {pack_bytes({{name, bytes}})}, {}};
    c.model = name;
    c.model_bytes = bytes;
    c.judged_by = judged_by;
    return c;
  };
  constexpr Engines DP = ENGINE_DARKPLACES, BOTH = BOTH_ENGINES;
  const auto mdl_with = [](void (*change)(pak::Mdl&)) {
    pak::Mdl m;
    change(m);
    return pak::mdl(m);
  };
  struct ModelRow {
    std::string what, bytes;
    Engines judged_by;
  };
  for (const ModelRow& row : std::vector<ModelRow>{
           {"a model", pak::mdl(pak::Mdl{}), BOTH},
           {"a model of frame and skin groups", mdl_with([](pak::Mdl& m) {
              m.skin_pictures = {0, 2};
              m.frame_members = {0, 3, 0};
            }), BOTH},
           {"a model without IDPO", mdl_with([](pak::Mdl& m) { m.ident = "IDP2"; }), BOTH},
           {"a model of version 5", mdl_with([](pak::Mdl& m) { m.version = 5; }), BOTH},
           {"a model shorter than its header", pak::mdl(pak::Mdl{}).substr(0, 60), BOTH},
           {"a model without vertices", mdl_with([](pak::Mdl& m) { m.header_verts = 0; }), BOTH},
           {"a model of -5 frames", mdl_with([](pak::Mdl& m) { m.header_frames = -5; }), BOTH},
           {"a model that claims one skin more", mdl_with([](pak::Mdl& m) { m.header_skins = 2; }), DP},
           {"a triangle on a vertex the model lacks", mdl_with([](pak::Mdl& m) { m.bad_vertex = 3; }), DP},
           {"a skin interval of 0", mdl_with([](pak::Mdl& m) {
              m.skin_pictures = {2};
              m.interval = 0.0f;
            }), DP},
           {"a frame interval of 0", mdl_with([](pak::Mdl& m) {
              m.frame_members = {2};
              m.interval = 0.0f;
            }), DP},
           {"1,025 vertices", mdl_with([](pak::Mdl& m) { m.verts = 1025; }), DP},
           {"2,049 triangles", mdl_with([](pak::Mdl& m) { m.tris = 2049; }), DP},
           {"33 skins", mdl_with([](pak::Mdl& m) { m.skin_pictures = std::vector<int32_t>(33, 0); }), BOTH},
           {"a skin 481 pixels tall", mdl_with([](pak::Mdl& m) { m.skin_height = 481; }), DP},
           {"a skin 6 pixels wide", mdl_with([](pak::Mdl& m) { m.skin_width = 6; }), DP},
           {"257 frames in groups", mdl_with([](pak::Mdl& m) { m.frame_members = {200, 0, 56}; }), BOTH},
       })
    all.push_back(model_case(row.what, "progs/a.mdl", row.bytes, row.judged_by));
  for (const auto& [what, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"a sprite", pak::spr()},
           {"a sprite without IDSP", pak::spr("IDSQ")},
           {"a sprite of version 3", pak::spr("IDSP", 3)},
           {"a sprite without frames", pak::spr("IDSP", 1, 0)},
           {"a sprite shorter than its header", pak::spr().substr(0, 20)},
       })
    all.push_back(model_case(what, "progs/a.spr", bytes));

  // Entries above and below 2 GiB, the directory below: a sparse file of 2 GiB + 4 KiB.
  {
    const uint32_t high = 0x80001000u;
    const std::string h = cfg("HIGHX");
    Case big{"an entry past 2 GiB",
             {raw_pack(a, {pack_record("a.cfg", 12, int32_t(a.size())),
                           pack_record("b.cfg", int32_t(high), int32_t(h.size()))})},
             {{"a.cfg", "AAAX"}, {"b.cfg", "HIGHX"}}};
    big.far_at = high;
    big.far = h;
    all.push_back(big);
  }
  // Sounds, judged by the engines' clients (24-bit and 0 Hz by quakespasm's alone).
  {
    const std::string fmt = riff_chunk("fmt ", pak::pcm_format()), data = riff_chunk("data", std::string(20, '\x80'));
    for (const auto& [what, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"a sound", pak::good_wav()},
             {"a 16-bit sound at 22,050 Hz", pak::wav(riff_chunk("fmt ", pak::pcm_format(1, 1, 22050, 16)) + data)},
             {"a sound without RIFF", "RIFX" + le32(4) + "WAVE" + fmt + data},
             {"a sound that is not WAVE", "RIFF" + le32(4) + "AVI " + fmt + data},
             {"a sound of 5 bytes", "RIFF0"},
             {"a sound without fmt", pak::wav(data)},
             {"a sound without data", pak::wav(fmt + riff_chunk("LIST", "xy"))},
             {"a sound whose data runs past it", pak::wav(fmt + pak::chunk_head("data", 1000) + "0123456789")},
             {"a sound whose data is of negative length", pak::wav(fmt + pak::chunk_head("data", 0xfffffff0u) + "01")},
             {"an odd data chunk without its pad byte at the end", pak::wav(fmt) + "data" + le32(3) + "abc"},
             {"a sound of a short fmt", pak::wav(riff_chunk("fmt ", "abcd") + data)},
             {"a sound with a chunk past it before data", pak::wav(fmt + pak::chunk_head("LIST", 5000) + "zz" + data)},
             {"a sound with a chunk past it after data", pak::wav(fmt + data + pak::chunk_head("ID3 ", 999) + "z")},
             {"a sound that is not PCM", pak::wav(riff_chunk("fmt ", pak::pcm_format(3)) + data)},
             {"a stereo sound", pak::wav(riff_chunk("fmt ", pak::pcm_format(1, 2)) + data)},
             {"a 24-bit sound", pak::wav(riff_chunk("fmt ", pak::pcm_format(1, 1, 11025, 24)) + data)},
             {"a sound at 0 Hz", pak::wav(riff_chunk("fmt ", pak::pcm_format(1, 1, 0)) + data)},
         }) {
      Case c{what, {pack_bytes({{"sound/a.wav", bytes}})}, {}};
      c.sound = "a.wav";
      // darkplaces takes 24-bit samples and a rate of 0 without a word; what it then plays
      // is not looked at here, so for those the verdict is quakespasm's alone.
      if (what == "a 24-bit sound" || what == "a sound at 0 Hz") c.judged_by = ENGINE_QUAKE;
      all.push_back(c);
    }
  }
  // Pictures, judged by darkplaces' client alone.
  for (const auto& [what, name, bytes] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"a picture", "gfx/a.lmp", pak::lmp(4, 4)},
           {"a picture outside gfx/", "pics/a.lmp", pak::lmp(16, 2)},
           {"a picture cut short", "gfx/a.lmp", pak::lmp(4, 4).substr(0, 10)},
           {"a picture of width 0", "gfx/a.lmp", pak::lmp(0, 5)},
           {"a picture of negative height", "gfx/a.lmp", pak::lmp(4, -1) + "abcd"},
           {"a picture with bytes after it", "gfx/a.lmp", pak::lmp(4, 4) + "xyz"},
           {"a picture without its header", "gfx/a.lmp", "abc"},
       }) {
    Case c{what, {pack_bytes({{name, bytes}})}, {}};
    c.picture = name;
    c.judged_by = ENGINE_DARKPLACES;
    all.push_back(c);
  }
  if (fs::exists(POP_TABLE))
    all.push_back({"the registration table", {pack_bytes({{"gfx/pop.lmp", read_file(POP_TABLE)}, {"a.cfg", a}})},
                   {{"a.cfg", "AAAX"}}});
  return all;
}

struct Run {
  bool stopped = false;  // exited with an error, crashed or ran out of time
  int status = 0;
  std::string out;
  std::string pak0;  // the pack as the engine found it, which PAKLINT then reads
};

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

void put_packs(const std::string& folder, const Case& c) {
  for (size_t i = 0; i < c.packs.size(); ++i) write_file(folder + "/pak" + std::to_string(i) + ".pak", c.packs[i]);
  if (c.far_at == 0) return;
  std::fstream f(folder + "/pak0.pak", std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(std::streamoff(c.far_at));
  f.write(c.far.data(), std::streamsize(c.far.size()));
}

// darkplaces' client, for sounds and pictures: SDL's offscreen video (Mesa's software GL,
// no display) and its dummy audio device, in a window of 320 x 240. It runs the game
// folder's autoexec.cfg before its video and sound start, so the probes are deferred to
// its first frames.
Run darkplaces_client(const std::string& root, const Case& c) {
  fs::create_directories(root + "/id1");
  fs::create_directories(root + "/lint");
  put_packs(root + "/lint", c);
  const std::string probe = !c.sound.empty() ? "play " + c.sound + "; soundlist" : "fixtrans " + c.picture;
  write_file(root + "/lint/autoexec.cfg", "defer 0.1 \"" + probe + "\"\ndefer 0.3 \"quit\"\n");
  const RunResult r = run_binary(TIMEOUT,
                                 {"20", DARKPLACES_CLIENT, "-basedir", root, "-nohome", "-game", "lint", "+vid_fullscreen",
                                  "0", "+vid_width", "320", "+vid_height", "240"},
                                 "", {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
  return {r.status != 0, r.status, r.out + r.err, root + "/lint/pak0.pak"};
}

Run darkplaces(const std::string& root, const Case& c) {
  if (!c.sound.empty() || !c.picture.empty()) return darkplaces_client(root, c);
  fs::create_directories(root + "/id1");
  put_packs(root + "/id1", c);
  std::vector<std::string> args = {"20", DARKPLACES, "-basedir", root, "-nohome", "-ip", "127.0.0.1",
                                   "+set", "net_address_ipv6", "[::1]", "+set", "sv_public", "0", "+path"};
  for (const Probe& p : c.probes) {
    args.push_back("+exec");
    args.push_back(p.name);
  }
  if (!c.map.empty()) {
    args.push_back("+map");
    args.push_back(c.map);
  }
  if (!c.model.empty()) {
    args.push_back("+modeldecompile");
    args.push_back(c.model);
  }
  args.push_back("+quit");
  const RunResult r = run_binary(TIMEOUT, args);
  return {r.status != 0, r.status, r.out + r.err, root + "/id1/pak0.pak"};
}

// The least game code quakespasm takes: version 6 with the checksum of the original
// system fields, one empty statement, the null function, 200 globals and 200 fields, all
// zero. With it `map` loads the map and then stops at the first call into the code
// ("PR_ExecuteProgram: NULL function").
std::string null_progs() {
  const uint32_t header = 4 * 15, statements = header, functions = statements + 8, strings = functions + 36,
                 globals = strings + 4;
  return le32(6) + le32(5927) + le32(statements) + le32(1) + le32(statements) + le32(0) + le32(statements) + le32(0) +
         le32(functions) + le32(1) + le32(strings) + le32(4) + le32(globals) + le32(200) + le32(200) +
         std::string(8 + 36 + 4 + 4 * 200, '\0');
}

// A UDP port no one holds now: quakespasm stops when its port is taken (by darkplaces,
// say, run by another test at the same time), and it takes 26000 unless told.
int free_udp_port() {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  socklen_t size = sizeof a;
  int port = 26000;
  if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
    port = ntohs(a.sin_port);
  if (s >= 0) ::close(s);
  return port;
}

// quakespasm's client, for sounds: SDL's offscreen video (Mesa's software GL, no display)
// and its dummy audio device, a base game of the real sample pack (the palette, colour
// map, console background and gfx.wad the client starts with) and the registration
// table, in a window of 320 x 240.
Run quakespasm_client(const std::string& root, const Case& c) {
  fs::create_directories(root + "/id1/gfx");
  fs::create_directories(root + "/lint");
  fs::create_directories(root + "/home");
  fs::copy_file(REAL_PACK, root + "/id1/pak0.pak");
  fs::copy_file(POP_TABLE, root + "/id1/gfx/pop.lmp");
  put_packs(root + "/lint", c);
  write_file(root + "/lint/autoexec.cfg", "play " + c.sound + "\nsoundlist\nquit\n");
  const RunResult r = run_binary(TIMEOUT,
                                 {"20", QUAKESPASM, "-window", "-width", "320", "-height", "240", "-port",
                                  std::to_string(free_udp_port()), "-basedir", root, "-game", "lint"},
                                 "",
                                 {"HOME=" + root + "/home", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
  return {r.status != 0, r.status, r.out + r.err, root + "/lint/pak0.pak"};
}

Run quakespasm(const std::string& root, const Case& c) {
  if (!c.sound.empty()) return quakespasm_client(root, c);
  fs::create_directories(root + "/id1/gfx");
  fs::create_directories(root + "/lint");
  fs::create_directories(root + "/home");
  write_file(root + "/id1/gfx.wad", "WAD2" + le32(0) + le32(12));
  fs::copy_file(POP_TABLE, root + "/id1/gfx/pop.lmp");
  put_packs(root + "/lint", c);
  // The probes go in the game folder's own autoexec.cfg, which the dedicated engine runs
  // at start-up (the packs above hold none).
  std::string commands = "path\n";
  for (const Probe& p : c.probes) commands += "exec \"" + p.name + "\"\n";
  // A map or a model is loaded by `map`, beside the game code from a pack behind the one
  // judged. quakespasm loads models only for the game's code, but `map` takes a model's
  // bytes as well, knowing them by their mark: the same bytes go there as the map.
  if (!c.map.empty() || !c.model.empty()) {
    std::vector<FixtureEntry> helper = {{"progs.dat", null_progs()}};
    if (!c.model.empty()) helper.push_back({"maps/lintmodel.bsp", c.model_bytes});
    write_file(root + "/lint/pak" + std::to_string(c.packs.size()) + ".pak", pack_bytes(helper));
    commands += "map " + (c.map.empty() ? std::string("lintmodel") : c.map) + "\n";
  }
  write_file(root + "/lint/autoexec.cfg", commands + "quit\n");
  const RunResult r = run_binary(TIMEOUT, {"20", QUAKESPASM, "-dedicated", "-port", std::to_string(free_udp_port()), "-basedir", root, "-game", "lint"}, "",
                                 {"HOME=" + root + "/home"});
  return {r.status != 0, r.status, r.out + r.err, root + "/lint/pak0.pak"};
}

// Whether the engine served the pack as its entries are: it did not stop, its search path
// lists pak0.pak, and every probe's marker was printed.
bool did_fine(const Run& run, const Case& c, Engines family, std::string& why) {
  if (!c.picture.empty()) {
    if (run.stopped || !has(run.out, "Processing " + c.picture + "... ") || has(run.out, "Couldn't load " + c.picture)) {
      why = "did not load the picture (status " + std::to_string(run.status) + ")";
      return false;
    }
    return true;
  }
  if (!c.sound.empty()) {
    // soundlist lists each sound as " : NAME", darkplaces one it did not load as
    // "unloaded : NAME"; darkplaces keeps a sound whose header it cannot read as one
    // without samples, saying what it missed.
    bool complained = false;
    for (const char* complaint : {"Missing RIFF/WAVE chunks", "Missing fmt chunk", "Microsoft PCM format only",
                                  "Missing data chunk"})
      complained |= has(run.out, complaint);
    if (run.stopped || complained || !has(run.out, " : " + c.sound + "\n") ||
        has(run.out, "unloaded : " + c.sound + "\n")) {
      why = "did not load the sound (status " + std::to_string(run.status) + ")";
      return false;
    }
    return true;
  }
  if (family == ENGINE_QUAKE && (!c.map.empty() || !c.model.empty())) {
    if (!has(run.out, "PR_ExecuteProgram: NULL function")) {
      why = "did not load the " + std::string(c.map.empty() ? "model" : "map") + " (status " +
            std::to_string(run.status) + ")";
      return false;
    }
    return true;
  }
  if (!c.model.empty()) {
    // It loads what it does not know as nothing, and mends triangles on vertices the
    // model lacks, saying so.
    if (run.stopped || has(run.out, "is of unknown/unsupported type") || has(run.out, "modified to not crash")) {
      why = "did not take the model as it is (status " + std::to_string(run.status) + ")";
      return false;
    }
    return true;
  }
  if (!c.map.empty()) {
    // After the map it stops for want of the game's code, with status 1; a crash or an
    // error before that is the map's.
    if (run.status != 1 || !has(run.out, "couldn't load progs.dat")) {
      why = "did not load the map (status " + std::to_string(run.status) + ")";
      return false;
    }
    return true;
  }
  if (run.stopped) {
    why = "stopped";
    return false;
  }
  if (!has(run.out, "pak0.pak (")) {
    why = "pak0.pak is not in its search path";
    return false;
  }
  for (const Probe& p : c.probes)
    if (!has(run.out, p.marker + "\n") && !has(run.out, p.marker + " \n")) {
      why = "\"" + p.name + "\" did not give " + p.marker;
      return false;
    }
  return true;
}

bool paklint_error_for(const std::string& path, Engines family, std::string& codes) {
  PackReport r = lint_pack_file(path);
  limit_to_engines(r, family);
  bool error = false;
  for (const Problem& p : r.problems) {
    codes += std::string(codes.empty() ? "" : ", ") + p.code + (p.severity == Severity::error ? "" : " (warning)");
    error |= p.severity == Severity::error;
  }
  if (codes.empty()) codes = "none";
  return error;
}

void judge(const char* engine_name, Engines family, Run (*run)(const std::string&, const Case&)) {
  size_t agreed = 0, total = 0;
  for (const Case& c : cases()) {
    if ((c.judged_by & family) == 0) continue;
    TempDir dir;
    const Run result = run(dir.path() + "/game", c);
    std::string why = "did fine", codes;
    const bool fine = did_fine(result, c, family, why);
    const bool error = paklint_error_for(result.pak0, family, codes);
    ++total;
    agreed += fine != error;
    EXPECT_NE(fine, error) << engine_name << ", " << c.what << ": the engine " << (fine ? "did fine" : why)
                           << ", PAKLINT for " << engines_text(family, "") << " says " << codes << "\n"
                           << result.out;
  }
  std::printf("%s: %zu of %zu packs agree with PAKLINT's verdict for %s\n", engine_name, agreed, total,
              engines_text(family, "").c_str());
}

TEST(PaklintEngines, DarkplacesDoesWhatTheDarkplacesVerdictSays) {
  if (!fs::exists(DARKPLACES)) GTEST_SKIP() << "darkplaces-server is not installed; its judgement is skipped";
  if (!fs::exists(DARKPLACES_CLIENT)) GTEST_SKIP() << "darkplaces is not installed; its judgement is skipped";
  judge("darkplaces", ENGINE_DARKPLACES, darkplaces);
}

TEST(PaklintEngines, QuakespasmDoesWhatTheQuakeVerdictSays) {
  if (!fs::exists(QUAKESPASM)) GTEST_SKIP() << "quakespasm is not installed; its judgement is skipped";
  if (!fs::exists(POP_TABLE)) GTEST_SKIP() << "../shared/realdata is absent: quakespasm needs its gfx/pop.lmp";
  judge("quakespasm", ENGINE_QUAKE, quakespasm);
}

// Every code an engine's loader decides on, and those of models, sprites, sounds, maps
// and pictures, has a pack in the table (ZIP archives, unreadable files and packs over
// 2 GiB, which this reads from memory, are not here).
TEST(PaklintEngines, TheTableCoversEveryCodeAnEngineJudges) {
  std::vector<std::string> covered;
  for (const Case& c : cases()) {
    const PackReport r = lint_pack_memory(reinterpret_cast<const uint8_t*>(c.packs[0].data()), c.packs[0].size());
    for (const Problem& p : r.problems) covered.push_back(p.code);
  }
  for (const char* code :
       {"not-a-pack", "header-short", "directory-outside-file", "directory-length-not-multiple", "directory-not-at-end",
        "dead-space", "empty-pack", "too-many-entries", "name-empty", "name-unterminated", "name-too-long",
        "name-backslash", "name-absolute", "name-parent", "name-dots", "name-drive", "name-control", "name-uppercase",
        "name-trailing-slash", "name-is-folder", "duplicate", "duplicate-case", "entry-outside-file",
        "entries-share-data", "entries-overlap", "pop-table", "mdl-header", "mdl-limits", "spr-header", "wav-header",
        "wav-format", "lmp-size"})
    EXPECT_NE(std::find(covered.begin(), covered.end(), code), covered.end()) << code;
  if (real_map().empty()) GTEST_SKIP() << "../shared/realdata is absent: the maps' codes are not in the table";
  for (const char* code : {"bsp-version", "bsp-lumps"})
    EXPECT_NE(std::find(covered.begin(), covered.end(), code), covered.end()) << code;
}

}  // namespace
