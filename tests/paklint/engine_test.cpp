// PAKLINT beside darkplaces (Debian's darkplaces-server, skipped where it is not
// installed), in detail: what it does with too many entries, duplicates (the copy the
// report names is the one it serves), a directory of odd length, a full name field and
// names it refuses. engine_table_test.cpp judges every loader's code in both engines.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "paklint/paklint.h"
#include "tests/paklint/pack_builder.h"
#include "tests/platform/run_binary.h"

namespace fs = std::filesystem;

namespace {

const char* const ENGINE = "/usr/games/darkplaces-server";

class Engine : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(ENGINE)) GTEST_SKIP() << "darkplaces-server is not installed; the engine check is skipped";
  }
  // The engine on `pack` as id1/pak0.pak, running `commands` (+which, +exec...) and
  // quitting; everything it printed.
  std::string engine(const std::string& pack, const std::vector<std::string>& commands) {
    fs::remove_all("game");
    fs::create_directories("game/id1");
    write_file("game/id1/pak0.pak", pack);
    std::vector<std::string> args = {"-basedir", dir.path() + "/game", "-nohome", "-developer", "-ip", "127.0.0.1",
                                     "+set", "net_address_ipv6", "[::1]", "+set", "sv_public", "0"};
    args.insert(args.end(), commands.begin(), commands.end());
    args.push_back("+quit");
    const RunResult r = run_binary(ENGINE, args);
    return r.out + r.err;
  }
  static PackReport lint(const std::string& bytes) {
    return lint_pack_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  static bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }
  static std::string which(const std::string& name) { return name + " is in package pak0.pak"; }
  TempDir dir;
};

// Packs with no error for darkplaces, only warnings or nothing at all: each loads whole,
// and +which finds every entry under its name.
TEST_F(Engine, PacksWithoutDarkplacesErrorsLoadEveryEntry) {
  std::vector<std::pair<std::string, std::string>> packs = {
      {"clean", pack_bytes(pak::clean_entries())},
      {"dead space", raw_pack("aaaaXXbbbb", {pack_record("a.cfg", 12, 4), pack_record("b.cfg", 18, 4)})},
      {"directory first", pack_header(12, 64) + pack_record("a.cfg", 76, 5) + "hello"},
      {"shared data", raw_pack("abcd", {pack_record("a.cfg", 12, 4), pack_record("b.cfg", 12, 4)})},
      {"upper case and a trailing slash", pack_bytes({{"Gfx/A.cfg", "1"}, {"maps/", ""}})},
      {"a picture with bytes after it", pack_bytes({{"gfx/a.lmp", pak::lmp(4, 4, 3)}})},
  };
  for (const char* real : {"lq_sample_qpakman.pak", "qmin_pak0.pak", "qmin_pak1.pak", "quakespasm.pak"}) {
    const std::string path = std::string(ZEB_REALDATA_DIR) + "/paks/" + real;
    if (fs::exists(path)) packs.push_back({real, read_file(path)});
  }
  for (const auto& [what, bytes] : packs) {
    PackReport report = lint(bytes);
    limit_to_engines(report, ENGINE_DARKPLACES);
    for (const Problem& p : report.problems) ASSERT_EQ(p.severity, Severity::warning) << what << ": " << p.message;
    // The names from the pack's own directory.
    std::vector<std::string> names, commands;
    const uint32_t dir_offset = le32_at(bytes, 4);
    const uint32_t dir_length = le32_at(bytes, 8);
    for (uint32_t at = dir_offset; at < dir_offset + dir_length; at += 64) {
      names.push_back(std::string(bytes.data() + at, ::strnlen(bytes.data() + at, 56)));
      commands.push_back("+which");
      commands.push_back(names.back());
    }
    const std::string out = engine(bytes, commands);
    EXPECT_TRUE(has(out, "Added packfile " + dir.path() + "/game/id1/pak0.pak (" + std::to_string(names.size()) + " files)"))
        << what << "\n" << out;
    for (const std::string& name : names) EXPECT_TRUE(has(out, which(name))) << what << ": " << name << "\n" << out;
  }
}

// too-many-entries: the original engine stops above 2,048 entries; darkplaces takes up to
// 65,536 and refuses more, so the code is an error for the engines that keep the limit.
TEST_F(Engine, TooManyEntries) {
  const auto many = [](size_t n) {
    std::vector<FixtureEntry> entries;
    for (size_t i = 0; i < n; ++i) entries.push_back({"f" + std::to_string(i) + ".cfg", ""});
    return pack_bytes(entries);
  };
  const std::string over = many(2049);
  EXPECT_STREQ(lint(over).problems.at(0).code, "too-many-entries");
  std::string out = engine(over, {"+which", "f2048.cfg"});
  EXPECT_TRUE(has(out, "(2049 files)")) << out;
  EXPECT_TRUE(has(out, which("f2048.cfg"))) << out;
  const std::string far_over = many(65537);
  EXPECT_NE(lint(far_over).problems.at(0).message.find("so it refuses this pack too"), std::string::npos);
  out = engine(far_over, {"+which", "f1.cfg"});
  EXPECT_TRUE(has(out, "has 65537 files")) << out;
  EXPECT_TRUE(has(out, "f1.cfg isn't anywhere")) << out;
}

// duplicate: darkplaces files the directory sorted and searches it by halves, so which
// copy it serves depends on the whole directory; the message names the one it serves.
TEST_F(Engine, DuplicateServesTheCopyTheReportNames) {
  for (size_t before = 0; before < 6; ++before) {
    std::vector<FixtureEntry> entries;
    for (size_t i = 0; i < before; ++i) entries.push_back({"b" + std::to_string(i) + ".cfg", ""});
    entries.push_back({"a.cfg", "echo COPY" + std::to_string(before) + "\n"});
    entries.push_back({"a.cfg", "echo COPY" + std::to_string(before + 1) + "\n"});
    const std::string bytes = pack_bytes(entries);
    const PackReport r = lint(bytes);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_STREQ(r.problems[0].code, "duplicate");
    const std::string& m = r.problems[0].message;
    const size_t at = m.find("darkplaces serves index ");
    ASSERT_NE(at, std::string::npos) << m;
    const std::string served = m.substr(at + 24, m.find(' ', at + 24) - at - 24);
    const std::string out = engine(bytes, {"+exec", "a.cfg"});
    EXPECT_TRUE(has(out, "contains the file a.cfg several times")) << out;
    EXPECT_TRUE(has(out, "COPY" + served)) << before << " before: " << m << "\n" << out;
  }
}

// directory-length-not-multiple: darkplaces refuses the whole pack.
TEST_F(Engine, ADirectoryOfOddLengthIsRefused) {
  const std::string bytes = raw_pack("echo A\n", {pack_record("a.cfg", 12, 7)}, 10);
  EXPECT_STREQ(lint(bytes).problems.at(0).code, "directory-length-not-multiple");
  const std::string out = engine(bytes, {"+which", "a.cfg"});
  EXPECT_TRUE(has(out, "has an invalid directory size")) << out;
  EXPECT_TRUE(has(out, "a.cfg isn't anywhere")) << out;
}

// name-unterminated and name-too-long: darkplaces files the name cut to 55 characters.
TEST_F(Engine, AFullNameFieldIsCut) {
  const std::string full = std::string(52, 'x') + ".cfg";
  const std::string bytes = pack_bytes({{full, "echo FULL\n"}});
  EXPECT_EQ(lint(bytes).problems.size(), 2u);
  const std::string out = engine(bytes, {"+which", full, "+which", full.substr(0, 55)});
  EXPECT_TRUE(has(out, full + " isn't anywhere")) << out;
  EXPECT_TRUE(has(out, which(full.substr(0, 55)))) << out;
}

// name-backslash, name-drive: darkplaces refuses to open such names at all.
TEST_F(Engine, NastyNamesAreRefused) {
  const std::string bytes = pack_bytes({{"a\\b.cfg", "echo BACK\n"}, {"c:d.cfg", "echo DRIVE\n"}});
  const PackReport r = lint(bytes);
  ASSERT_EQ(r.problems.size(), 2u);
  EXPECT_STREQ(r.problems[0].code, "name-backslash");
  EXPECT_STREQ(r.problems[1].code, "name-drive");
  const std::string out = engine(bytes, {"+exec", "a\\b.cfg", "+exec", "c:d.cfg"});
  EXPECT_TRUE(has(out, "FS_OpenVirtualFile(\"a\\b.cfg\", false): nasty filename rejected")) << out;
  EXPECT_TRUE(has(out, "FS_OpenVirtualFile(\"c:d.cfg\", false): nasty filename rejected")) << out;
  EXPECT_FALSE(has(out, "BACK")) << out;
  EXPECT_FALSE(has(out, "DRIVE")) << out;
}

}  // namespace
