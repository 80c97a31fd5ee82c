// The real zeb binary at start-up, headless with a key script: the usage, the
// create question, the new pack and where the resource archive is found.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <filesystem>

#include "tests/browser/pack_fixture.h"
#include "tests/support/resource_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// What the sound card's set-up prints with the machine's own BLASTER: the line end and
// NUL of reading it, then the card and its reset.
const std::string SOUND_LINES("\n\0\nSound Blaster enabled\nSound Blaster reset successful\n", 56);

struct ZebRun {
  int status;
  std::string out, err;
};

// Runs `binary` in the current directory with the headless display and the keys.
ZebRun run_zeb(const std::vector<std::string>& args, const std::string& keys, const std::string& binary = ZEB_BINARY) {
  write_file("keys.txt", keys);
  std::vector<std::string> all = {binary, "--display=headless", "--keys=keys.txt", "--dump-dir=dumps"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ZebRun r{-1, "", ""};
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    ADD_FAILURE() << "cannot start " << binary;
    return r;
  }
  posix_spawn_file_actions_destroy(&actions);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = read_file("stdout.txt");
  r.err = read_file("stderr.txt");
  return r;
}

const std::string BANNER_START = "\n─ V∙O∙Z version 2.0 ─────────────────────────────────\n";
const std::string QUESTION = "  The file you entered does not exist. Do you wish to create it? [y/n]";

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string expected_new_pack(const std::string& payload) {
  return pack_header(4012, 64) + payload + pack_record("newpack/created_by_zeb20.bin", 12, 4000);
}

TEST(StartUpSession, WithoutAnArgumentShowsUsageAndError) {
  TempDir dir;
  const ZebRun r = run_zeb({}, "");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.out.rfind(BANNER_START, 0), 0u) << r.out;
  EXPECT_TRUE(ends_with(r.out,
                        "\n\n  Initialising...\n\n"
                        " Syntax Incorrect:\n\n             ZEB <filename.pak>\n"
                        "\n Where <filename.pak> is the name of an id Software PAK file.\n\n"
                        "\nError\n\n"))
      << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(StartUpSession, DecliningTheCreationCreatesNothing) {
  TempDir dir;
  const ZebRun r = run_zeb({"new.pak"}, "x F1 n\n");
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_TRUE(ends_with(r.out, "  Initialising...\n\n" + QUESTION + "\n\n Okay later then...\n\n")) << r.out;
  EXPECT_FALSE(fs::exists("new.pak"));
}

// From a directory without needed\ or zeb.tpk: the archive beside the binary gives the
// new pack its text image, and the pack then loads for a normal end.
TEST(StartUpSession, AcceptingCreatesTheOneEntryPack) {
  TempDir dir;
  const ZebRun r = run_zeb({"new.pak"}, "a Y Space Esc\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ends_with(r.out, "  Initialising...\n\n" + QUESTION + SOUND_LINES)) << r.out;
  const std::string made = read_file("new.pak");
  ASSERT_EQ(made.size(), 4076u);
  EXPECT_EQ(made.substr(0, 12), expected_new_pack(std::string(4000, '\0')).substr(0, 12));
  EXPECT_EQ(made.substr(4012), expected_new_pack(std::string(4000, '\0')).substr(4012));

  // Started again on the pack it made: no question, a normal end.
  const ZebRun again = run_zeb({"new.pak"}, "Space Esc");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(ends_with(again.out, "  Initialising...\n\n" + SOUND_LINES)) << again.out;

  const std::string build = ZEB_BUILD_DIR;
  if (!fs::exists(build + "/needed/newpack.bin") || !fs::exists(build + "/zeb.tpk"))
    GTEST_SKIP() << "no built support files in " << build << ": the text image is not compared";
  EXPECT_EQ(made, expected_new_pack(read_file(build + "/needed/newpack.bin")));
}

// An installed zeb (bin\zeb) finds its archive in ..\share\zeb; a needed\ file in the
// current directory still wins over it.
TEST(StartUpSession, InstalledArchiveAndDiskOverride) {
  TempDir dir;
  fs::create_directories("inst/bin");
  fs::create_directories("inst/share/zeb");
  fs::create_directories("work");
  fs::copy_file(ZEB_BINARY, "inst/bin/zeb");
  std::string from_archive(4000, 'A'), from_disk(4000, 'D');
  write_file("inst/share/zeb/zeb.tpk", resource_archive({{"needed\\newpack.bin", from_archive}}));
  const std::string binary = dir.file("inst/bin/zeb");

  fs::current_path(dir.file("work"));
  ZebRun r = run_zeb({"a.pak"}, "y Space Esc\n", binary);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file("a.pak"), expected_new_pack(from_archive));

  fs::create_directories("needed");
  write_file("needed/newpack.bin", from_disk);
  r = run_zeb({"b.pak"}, "y Space Esc\n", binary);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file("b.pak"), expected_new_pack(from_disk));
  fs::current_path(dir.path());
}

TEST(StartUpSession, BadPacksEndWithTheirStatus) {
  TempDir dir;
  write_file("lower.pak", pack_bytes({{"a.wav", "x"}}, "pack"));
  write_file("big.pak", pack_header(12, 501 * 64) + std::string(501 * 64, '\0'));
  ZebRun r = run_zeb({"lower.pak"}, "");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(ends_with(r.out, "  Initialising...\n\n" + SOUND_LINES + "\nNot a valid id Software Pack file\n\n")) << r.out;
  r = run_zeb({"big.pak"}, "");
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_TRUE(ends_with(r.out,
                        "\nSorry..ZEB can only handle a maximum of 500"
                        "\nentries. If you have more this number you can not use ZEB"
                        "\non this particular pack file.\n\n"))
      << r.out;
}

}  // namespace
