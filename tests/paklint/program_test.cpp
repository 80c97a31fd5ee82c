// The paklint binary: its exit statuses over one and several packs, --help, --version
// and wrong command lines, colour on a real terminal only, the JSON document on standard
// output, packs it may read but never changes, and a pack over 2 GiB.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "tests/paklint/pack_builder.h"
#include "tests/paklint/strict_json.h"
#include "tests/platform/run_binary.h"
#include "tests/platform/tmux.h"

#include "paklint/paklint.h"

namespace fs = std::filesystem;

namespace {

class Paklint : public testing::Test {
 protected:
  void SetUp() override {
    write_file("clean.pak", pack_bytes(pak::clean_entries()));
    write_file("warn.pak", pack_bytes({{"a.cfg", "1"}}) + "pad");
    write_file("error.pak", pack_bytes({{"a.cfg", "1"}, {"a.cfg", "2"}}));
    // An error for one engine family each.
    write_file("quake.pak", pack_bytes({{"Gfx/A.cfg", "1"}}) + "pad");
    write_file("darkplaces.pak", pack_bytes({{"a\\b.cfg", "1"}}));
  }
  RunResult run(const std::vector<std::string>& args) { return run_binary(PAKLINT_BINARY, args); }
  TempDir dir;
};

TEST_F(Paklint, ExitStatusIsTheWorstPacks) {
  const std::vector<std::pair<std::vector<std::string>, int>> cases = {
      {{"clean.pak"}, 0},
      {{"warn.pak"}, 1},
      {{"error.pak"}, 2},
      {{"missing.pak"}, 3},
      {{"."}, 3},
      {{"clean.pak", "warn.pak"}, 1},
      {{"warn.pak", "error.pak", "clean.pak"}, 2},
      {{"error.pak", "missing.pak"}, 3},
      {{"--json", "warn.pak"}, 1},
      {{"--json", "missing.pak", "clean.pak"}, 3},
      // --engine limits the exit status to the problems of one family.
      {{"quake.pak"}, 2},
      {{"--engine=quake", "quake.pak"}, 2},
      {{"--engine=darkplaces", "quake.pak"}, 1},
      {{"darkplaces.pak"}, 2},
      {{"--engine=darkplaces", "darkplaces.pak"}, 2},
      {{"--engine=quake", "darkplaces.pak"}, 0},
      {{"--engine=quake", "--json", "darkplaces.pak", "warn.pak"}, 1},
      {{"--engine=darkplaces", "error.pak", "missing.pak"}, 3},
  };
  for (const auto& [args, status] : cases) {
    const RunResult r = run(args);
    std::string line;
    for (const auto& a : args) line += a + " ";
    EXPECT_EQ(r.status, status) << line << "\n" << r.out << r.err;
    EXPECT_EQ(r.err, "") << line;
  }
}

TEST_F(Paklint, EveryPackIsReportedInTurn) {
  const RunResult r = run({"clean.pak", "missing.pak", "error.pak"});
  EXPECT_EQ(r.out,
            "clean.pak: 13 entries, no problems\n"
            "missing.pak: could not be read, 1 error\n"
            "  error   unreadable (quake, darkplaces): cannot be read: No such file or directory\n"
            "error.pak: 2 entries, 1 error\n"
            "  error   duplicate (quake, darkplaces): index 1 \"a.cfg\": index 0 has the same name and comes first: the "
            "original engine serves that entry, darkplaces serves index 0 (a.cfg) (it sorts the directory and searches "
            "it by halves, so which copy depends on the whole directory); neither loads the other copies\n");
}

// --engine=quake or darkplaces: only the problems of that family, in both reports.
TEST_F(Paklint, OneEngineFamilysReport) {
  EXPECT_EQ(run({"--engine=darkplaces", "quake.pak"}).out,
            "quake.pak: 1 entry, 1 warning\n"
            "  warning dead-space (quake, darkplaces): 3 bytes in 1 gap belong to no entry, the header or the directory "
            "(at offset 77): engines ignore them; a rebuild drops them\n");
  const std::string quake = run({"--engine=quake", "quake.pak"}).out;
  EXPECT_EQ(quake.substr(0, quake.find('\n')), "quake.pak: 1 entry, 1 error, 1 warning");
  EXPECT_NE(quake.find("\n  error   name-uppercase (quake): index 0 \"Gfx/A.cfg\": "), std::string::npos) << quake;
  EXPECT_EQ(run({"--engine=quake", "darkplaces.pak"}).out, "darkplaces.pak: 1 entry, no problems\n");
  const RunResult r = run({"--json", "--engine=darkplaces", "quake.pak", "darkplaces.pak"});
  Json doc;
  ASSERT_TRUE(parses_strictly(r.out, doc)) << r.out;
  const Json& first = doc.at("packs").at(0).at("problems");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first.at(0).at("code").get<std::string>(), "dead-space");
  const Json& second = doc.at("packs").at(1).at("problems");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second.at(0).at("code").get<std::string>(), "name-backslash");
  EXPECT_EQ(second.at(0).at("engines"), Json::parse(R"(["darkplaces"])"));
}

TEST_F(Paklint, HelpVersionAndWrongCommandLines) {
  RunResult r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Usage: paklint [--json] [--engine=quake|darkplaces] PACK...\n", 0), 0u) << r.out;
  for (size_t i = 0; i < PROBLEM_CODE_COUNT; ++i)
    EXPECT_NE(r.out.find(std::string(" ") + PROBLEM_CODES[i].code + " "), std::string::npos) << PROBLEM_CODES[i].code;
  EXPECT_NE(r.out.find("  error    name-uppercase                      quake             "), std::string::npos);
  EXPECT_NE(r.out.find("  error    name-backslash                      darkplaces        "), std::string::npos);
  r = run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "paklint 2.0\n");
  r = run({});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("Usage: paklint", 0), 0u);
  r = run({"--colour", "clean.pak"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "paklint: unknown option --colour (see --help)\n");
  for (const char* wrong : {"--engine=quakespasm", "--engine=", "--engine"}) {
    r = run({wrong, "clean.pak"});
    EXPECT_EQ(r.status, 4) << wrong;
    EXPECT_EQ(r.out, "") << wrong;
  }
  EXPECT_EQ(run({"--engine=quakespasm", "clean.pak"}).err, "paklint: --engine takes quake or darkplaces, not quakespasm\n");
  // After --, names that look like options are packs.
  write_file("--json", pack_bytes({{"a.cfg", ""}}));
  r = run({"--", "--json"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "--json: 1 entry, no problems\n");
}

// A report that cannot be written is a failure, never a quiet success.
TEST_F(Paklint, AReportThatCannotBeWrittenFails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* options : {"", "--json "}) {
    const std::string out = shell("{ " + std::string(PAKLINT_BINARY) + " " + options + "clean.pak >/dev/full; echo status=$?; }");
    EXPECT_NE(out.find("paklint: the report could not be written\n"), std::string::npos) << out;
    EXPECT_NE(out.find("status=4"), std::string::npos) << out;
  }
}

// The README explains every code in its table, in the order of the codes' own table, with
// its severity and the engine families it affects.
TEST(PaklintReadme, ExplainsEveryCode) {
  const std::string readme = read_file(std::string(ZEB_SOURCE_DIR) + "/README.md");
  size_t last = 0;
  for (size_t i = 0; i < PROBLEM_CODE_COUNT; ++i) {
    const std::string row = std::string("\n| `") + PROBLEM_CODES[i].code + "` | ";
    const size_t at = readme.find(row);
    ASSERT_NE(at, std::string::npos) << PROBLEM_CODES[i].code;
    EXPECT_GT(at, last) << PROBLEM_CODES[i].code;
    const std::string severity = PROBLEM_CODES[i].severity == Severity::error ? "error" : "warning";
    EXPECT_EQ(readme.compare(at + row.size(), severity.size(), severity), 0) << PROBLEM_CODES[i].code;
    const size_t engines_at = readme.find(" | ", at + row.size()) + 3;
    const std::string engines = engines_text(PROBLEM_CODES[i].engines, ", ") + " |";
    EXPECT_EQ(readme.compare(engines_at, engines.size(), engines), 0)
        << PROBLEM_CODES[i].code << ": " << readme.substr(engines_at, 40);
    last = at;
  }
}

TEST_F(Paklint, TheJsonDocumentIsAllOfStandardOutput) {
  const RunResult r = run({"--json", "clean.pak", "error.pak", "missing.pak"});
  EXPECT_EQ(r.status, 3);
  Json doc;
  ASSERT_TRUE(parses_strictly(r.out, doc)) << r.out;
  const Json& packs = doc.at("packs");
  ASSERT_EQ(packs.size(), 3u);
  EXPECT_EQ(packs.at(0).at("path").get<std::string>(), "clean.pak");
  EXPECT_EQ(packs.at(1).at("problems").at(0).at("code").get<std::string>(), "duplicate");
  EXPECT_EQ(packs.at(1).at("problems").at(0).at("entry").get<double>(), 1);
  EXPECT_EQ(packs.at(2).at("problems").at(0).at("code").get<std::string>(), "unreadable");
  EXPECT_EQ(r.out.find('\033'), std::string::npos);
}

// Colour comes only when standard output is a terminal, and NO_COLOR turns it off.
TEST_F(Paklint, ColourOnATerminalOnly) {
  if (shell("command -v script").find("script") == std::string::npos) GTEST_SKIP() << "no script(1) for a terminal";
  const std::string command = std::string("script -qec '") + PAKLINT_BINARY + " warn.pak' /dev/null";
  const std::string on_terminal = shell(command);
  EXPECT_NE(on_terminal.find("\033[33mwarning\033[0m dead-space"), std::string::npos) << on_terminal;
  const std::string no_color = shell("NO_COLOR=1 " + command);
  EXPECT_NE(no_color.find("warning dead-space"), std::string::npos) << no_color;
  EXPECT_EQ(no_color.find("\033["), std::string::npos) << no_color;
  EXPECT_EQ(run({"warn.pak"}).out.find('\033'), std::string::npos);
}

// The pack is opened for reading only: a read-only pack is checked, and no pack's bytes
// or times change.
TEST_F(Paklint, PacksAreNeverChanged) {
  fs::permissions("error.pak", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = read_file("error.pak");
  struct stat st_before {};
  ::stat("error.pak", &st_before);
  EXPECT_EQ(run({"error.pak", "--json", "error.pak"}).status, 2);
  struct stat st_after {};
  ::stat("error.pak", &st_after);
  EXPECT_EQ(read_file("error.pak"), before);
  EXPECT_EQ(st_after.st_mtim.tv_sec, st_before.st_mtim.tv_sec);
  EXPECT_EQ(st_after.st_mtim.tv_nsec, st_before.st_mtim.tv_nsec);
  EXPECT_EQ(st_after.st_size, st_before.st_size);
}

// A pack of more than 2 GiB (sparse: its data is never read) is reported as such, and its
// far end is read correctly.
TEST_F(Paklint, APackOverTwoGibibytes) {
  const uint64_t size = (uint64_t(1) << 31) + 4096;
  // far.wav lies below 2 GiB; high.cfg above, at an offset negative as a signed number.
  std::string small = raw_pack("0123456789", {pack_record("a.cfg", 12, 10), pack_record("far.wav", 0x7ffff000, 4000),
                                              pack_record("high.cfg", int32_t(0x80000100u), 10)});
  write_file("big.pak", small);
  std::error_code ec;
  fs::resize_file("big.pak", size, ec);
  if (ec) GTEST_SKIP() << "no sparse file of 2 GiB here: " << ec.message();
  // A WAV near the end, past the 2 GiB mark: RIFF/WAVE but no chunks.
  {
    std::fstream f("big.pak", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(0x7ffff000));
    const std::string w = pak::wav("");
    f.write(w.data(), std::streamsize(w.size()));
  }
  const PackReport r = lint_pack_file("big.pak");
  fs::remove("big.pak");
  std::vector<std::string> codes;
  for (const Problem& p : r.problems) codes.push_back(p.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"pack-over-2gib", "wav-header", "entry-outside-file", "directory-not-at-end",
                                              "dead-space"}));
  EXPECT_FALSE(r.unreadable);
  ASSERT_EQ(r.problems.size(), 5u);
  EXPECT_EQ(r.problems[0].engines, ENGINE_QUAKE);
  EXPECT_EQ(r.problems[1].entry, 1);
  EXPECT_NE(r.problems[1].message.find("no \"fmt \" and no \"data\" chunk"), std::string::npos) << r.problems[1].message;
  // Darkplaces reads the offset unsigned and serves the entry.
  EXPECT_EQ(r.problems[2].entry, 2);
  EXPECT_EQ(r.problems[2].engines, ENGINE_QUAKE);
  EXPECT_NE(r.problems[2].message.find("2147483904, past 2 GiB"), std::string::npos) << r.problems[2].message;
  // Its data is no dead space.
  EXPECT_NE(r.problems[4].message.find("in 3 gaps"), std::string::npos) << r.problems[4].message;
}

}  // namespace
