// Start-up: the banner, the argument check with its create question, the new pack,
// finding the installed archive, and main's sequence.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "browser/zeb_main.h"
#include "platform/frontends/headless.h"
#include "platform/key_codes.h"
#include "platform/frontends/key_script.h"
#include "tests/browser/pack_fixture.h"
#include "tests/support/resource_fixture.h"

namespace {

// Each test gets a fresh temporary directory and machine. The free functions under test take no
// machine argument, so a test sees their effect by looking at m. Relative names such as "made.pak"
// and dir.file("made.pak") mean the same file.
class StartUp : public testing::Test {
 protected:
  // The pack, its path and the open archive are globals that outlive a test, so they are reset
  // here. The fixture's members are already built by now, so this runs with the machine in scope.
  void SetUp() override { reset_program_state(); }
  // Queues the keys ahead of the call under test. A failing ASSERT leaves only this helper: the
  // rest of the keys go untyped, but the test itself goes on.
  void type(std::initializer_list<Key> keys) {
    for (Key k : keys) ASSERT_TRUE(m.type_key(k));
  }
  // Uses EXPECT because the ASSERT macros need a function that returns void.
  static Key character(char c) {
    Key k;
    EXPECT_TRUE(key_for_character(uint8_t(c), k));
    return k;
  }
  TempDir dir;
  Machine m;
  // Declared after m, so it ends before the machine it refers to is destroyed.
  MachineScope scope{m};
};

// There is no line end after the prompt: a refusal prints its own blank line first, and an
// acceptance prints nothing more.
const std::string QUESTION = "  The file you entered does not exist. Do you wish to create it? [y/n]";

// The bytes run 3, 10, 17 and so on, repeating only after 256, so a payload shifted by a few bytes
// or cut short does not compare equal.
std::string newpack_payload() {
  std::string p;
  for (int i = 0; i < 4000; ++i) p += char(i * 7 + 3);
  return p;
}

// The created pack, byte for byte, around a given 4,000-byte payload.
std::string expected_new_pack(const std::string& payload) {
  // The directory follows the 12-byte header and the payload, at 12 + 4000 = 4012, and is one
  // 64-byte record. That record places the data at 12 with length 4000.
  return pack_header(4012, 64) + payload + pack_record("newpack/created_by_zeb20.bin", 12, 4000);
}

// Counts every byte except the continuation bytes (10xxxxxx), so the three-byte "─" counts as one
// character.
size_t utf8_length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST_F(StartUp, BannerIsThreeRulesBetweenTitleAndInitialising) {
  testing::internal::CaptureStdout();
  print_banner();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string rule = "─────────────────────────────────────────────────────";
  const std::string title = "─ V∙O∙Z version 2.0 ─────────────────────────────────";
  ASSERT_EQ(out.substr(0, 1 + title.size()), "\n" + title);
  // Index of the line end that closes the second rule: the leading line end, the title, another
  // line end, the rule. The search for the notice's own end therefore starts one further on.
  const size_t notice_at = 1 + title.size() + 1 + rule.size();
  EXPECT_EQ(out.substr(1 + title.size(), 1 + rule.size()), "\n" + rule);
  const size_t notice_end = out.find('\n', notice_at + 1);
  const std::string notice_line = out.substr(notice_at + 1, notice_end - notice_at - 1);
  EXPECT_EQ(utf8_length(notice_line), 53u);
  std::string twenty, eight;
  for (int i = 0; i < 20; ++i) twenty += "─";
  for (int i = 0; i < 8; ++i) eight += "─";
  EXPECT_EQ(notice_line.substr(0, twenty.size()), twenty);
  EXPECT_EQ(notice_line.substr(notice_line.size() - eight.size()), eight);
  // The sizes are in bytes, 60 for the twenty dashes and 24 for the eight. With 53 characters in
  // the line, 53 - 28 = 25 are left for the notice, and its 25 bytes mean that each is a
  // single-byte character.
  const std::string notice = notice_line.substr(twenty.size(), notice_line.size() - twenty.size() - eight.size());
  EXPECT_EQ(notice.size(), 25u);
  EXPECT_EQ(notice.front(), ' ');
  EXPECT_EQ(notice.back(), ' ');
  EXPECT_EQ(out.substr(notice_end), "\n" + rule + "\n\n  Initialising...\n\n");
}

TEST_F(StartUp, WithoutAnArgumentShowsTheUsage) {
  char program[] = "C:\\ZEB\\ZEB.EXE";
  char* argv[] = {program, nullptr};
  testing::internal::CaptureStdout();
  EXPECT_EQ(check_arguments(1, argv), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " Syntax Incorrect:\n\n             ZEB <filename.pak>\n"
            "\n Where <filename.pak> is the name of an id Software PAK file.\n\n");
}

TEST_F(StartUp, AnExistingPackNeedsNoQuestion) {
  write_file("there.pak", pack_bytes({}));
  // The name differs in case from the file on disk, and the third argument must change nothing.
  char program[] = "zeb", pack[] = "THERE.PAK", extra[] = "ignored";
  char* argv[] = {program, pack, extra, nullptr};
  testing::internal::CaptureStdout();
  EXPECT_EQ(check_arguments(3, argv), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(m.files().open_count(), 0);
}

// Other keys, extended keys included, are swallowed. Alt+F7 comes as 0 and then its
// scan code 6Eh, which is the code of 'n': only the first byte may be looked at.
TEST_F(StartUp, DecliningTheNewPackEndsWithStatusFive) {
  char program[] = "zeb", pack[] = "new.pak";
  char* argv[] = {program, pack, nullptr};
  // The 'n' comes last, so the empty keyboard checked below shows that each key before it was read
  // and passed over.
  type({character('x'), Key{scan::F1, 0}, Key{0x6E, 0}, Key{0x15, 0} /* Alt+Y */, character('1'), character('n')});
  testing::internal::CaptureStdout();
  const int status = exit_status_of([&] { check_arguments(2, argv); });
  EXPECT_EQ(status, 5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), QUESTION + "\n\n Okay later then...\n\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("new.pak")));
  EXPECT_TRUE(m.keyboard().empty());
}

TEST_F(StartUp, AcceptingInEitherCaseCreatesThePack) {
  std::filesystem::create_directory(dir.file("needed"));
  write_file(dir.file("needed/newpack.bin"), newpack_payload());
  for (char answer : {'Y', 'y'}) {
    // The pack made in the round before would otherwise be found, and no question asked.
    std::filesystem::remove(dir.file("new.pak"));
    char program[] = "zeb", pack[] = "new.pak";
    char* argv[] = {program, pack, nullptr};
    // Shift+F6 comes as 0 and 59h, the code of 'Y': it must not answer.
    type({Key{0x59, 0}, character('q'), character(answer), character('n')});
    testing::internal::CaptureStdout();
    EXPECT_EQ(check_arguments(2, argv), 1) << answer;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), QUESTION);
    EXPECT_EQ(read_file(dir.file("new.pak")), expected_new_pack(newpack_payload())) << answer;
    EXPECT_EQ(m.peek_key().character, 'n') << "the keys after the answer are left";
    // A leftover 'n' would be the first key of the next round and decline the pack.
    m.keyboard().clear();
    EXPECT_EQ(m.files().open_count(), 0);
  }
}

TEST_F(StartUp, CreatedPackLoadsAsOneTextImage) {
  std::filesystem::create_directory(dir.file("needed"));
  write_file(dir.file("needed/newpack.bin"), newpack_payload());
  create_new_pack("made.pak");
  const LoadResult r = load_pack("made.pak");
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.output, "");
  ASSERT_EQ(pack_state.count, 1);
  EXPECT_EQ(entry_name(pack_state.entries[0]), "newpack/created_by_zeb20.bin");
  EXPECT_EQ(pack_state.entries[0].file_len, 4000);
  EXPECT_EQ(pack_state.types[0], ET_BIN);
  EXPECT_EQ(directory_at_end(), 1);
  // 12 of header + 4000 of data + 64 of directory.
  EXPECT_EQ(pack_true_size(), 4076);
  EXPECT_EQ(std::filesystem::file_size(dir.file("made.pak")), 4076u);
}

TEST_F(StartUp, NewPackTakesItsPayloadFromTheArchive) {
  // There is no needed directory on disk here, so the payload can come only from the archive.
  write_file("zeb.tpk", resource_archive({{"needed\\newpack.bin", newpack_payload()}}));
  ASSERT_EQ(open_resource_pack("zeb.tpk"), 1);
  create_new_pack("made.pak");
  EXPECT_EQ(read_file(dir.file("made.pak")), expected_new_pack(newpack_payload()));
}

// Found nowhere: the entry's data is zero rather than whatever memory held.
TEST_F(StartUp, NewPackWithoutItsPayloadHoldsZeros) {
  create_new_pack("made.pak");
  EXPECT_EQ(read_file(dir.file("made.pak")), expected_new_pack(std::string(4000, '\0')));
}

TEST_F(StartUp, UncreatablePackIsReportedWhenLoaded) {
  create_new_pack("no\\such\\dir\\made.pak");
  EXPECT_EQ(m.files().open_count(), 0);
  // Creating the pack fails without a word and leaves no handle open; the failure shows only here,
  // as exit status 3.
  EXPECT_EQ(load_pack("no\\such\\dir\\made.pak").status, 3);
}

// A path longer than the 255 characters pack_path keeps is refused, not cut.
TEST_F(StartUp, OverlongPackPathIsRefused) {
  std::string long_path(300, 'p');
  char program[] = "zeb";
  char* argv[] = {program, long_path.data(), nullptr};
  testing::internal::CaptureStdout();
  EXPECT_EQ(check_arguments(2, argv), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " The path of the pack is longer than 255 characters.\n");
}

// Each archive holds a differently named file, so needed_file_exists tells which of the two was
// opened.
TEST_F(StartUp, FindsTheArchiveBesideTheProgramOrInItsDataDirectory) {
  namespace fs = std::filesystem;
  fs::create_directories(dir.file("inst/bin"));
  fs::create_directories(dir.file("inst/share/zeb"));
  fs::create_directories(dir.file("beside"));
  write_file(dir.file("inst/share/zeb/zeb.tpk"), resource_archive({{"needed\\from.share", "s"}}));
  write_file(dir.file("beside/zeb.tpk"), resource_archive({{"needed\\from.beside", "b"}}));
  // Builds a program path in DOS form: /t/beside/zeb becomes C:\t\beside\zeb.
  auto dos = [&](const std::string& rel) {
    std::string p = "C:" + dir.file(rel);
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  };
  EXPECT_EQ(open_installed_resource_pack(dos("inst/bin/zeb").c_str()), 1);
  EXPECT_EQ(needed_file_exists("needed\\from.share"), 1);
  close_resource_pack();
  EXPECT_EQ(open_installed_resource_pack(dos("beside/zeb").c_str()), 1);
  EXPECT_EQ(needed_file_exists("needed\\from.beside"), 1);
  close_resource_pack();
  EXPECT_EQ(open_installed_resource_pack(dos("nowhere/zeb").c_str()), 0);
  // A bare name and an empty string have no directory to search from, and both give 0.
  EXPECT_EQ(open_installed_resource_pack("zeb"), 0);
  EXPECT_EQ(open_installed_resource_pack(""), 0);
  EXPECT_EQ(m.files().open_count(), 0);
}

// main: a good pack runs every step, keys typed ahead are discarded at the end, the
// archive is closed, and the status is 0.
TEST_F(StartUp, MainRunsToANormalEnd) {
  write_file("zeb.tpk", resource_archive({{"needed\\zeb.pal", std::string(768, '\0')}}));
  write_file("game.pak", pack_bytes({{"maps/e1m1.bsp", "bsp"}, {"quake.rc", "exec"}}));
  // A key for the logo, Escape for the browser, and two keys typed ahead right after it,
  // which are dropped at the end.
  std::vector<ScriptItem> items;
  std::string error;
  ASSERT_TRUE(parse_key_script("Space Esc wait=0 F1 wait=0 a", items, error)) << error;
  HeadlessFrontEnd keys(items, dir.path(), false);
  m.set_front_end(&keys);
  keys.start(m);
  char program[] = "C:\\nowhere\\zeb", pack[] = "game.pak";
  char* argv[] = {program, pack, nullptr};
  testing::internal::CaptureStdout();
  // Starts at -1, so a 0 can only have been returned by zeb_main. The -1 from exit_status_of means
  // that the program was not ended by an exit.
  int status = -1;
  const int exit_status = exit_status_of([&] { status = zeb_main(2, argv); });
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(exit_status, -1);
  EXPECT_EQ(status, 0);
  // The sound card's set-up follows the banner: BLASTER's line end and NUL, the card.
  const std::string sound("\n\0\nSound Blaster enabled\nSound Blaster reset successful\n", 56);
  // The "Initialising" part is 21 bytes. The sound text holds a NUL, hence its explicit length of
  // 56. Comparing from the end also shows that nothing was printed after it.
  EXPECT_EQ(out.substr(out.size() - 21 - sound.size()), "\n\n  Initialising...\n\n" + sound);
  EXPECT_TRUE(m.keyboard().empty());
  // F1 arrives as two bytes; -1 means that its scan code is not waiting either.
  EXPECT_EQ(m.console.pending_scan, -1);
  EXPECT_EQ(resource_pack.resource_loaded, 0);
  EXPECT_STREQ(pack_path, "game.pak");
  EXPECT_EQ(pack_state.count, 2);
  EXPECT_EQ(pack_state.types[0], ET_BSP);
  EXPECT_EQ(pack_state.types[1], ET_RC);
  EXPECT_TRUE(keys.input_exhausted());  // every key was typed, and none was left over
  // keys is local and goes before the fixture's machine, which must not keep a pointer to it.
  m.set_front_end(nullptr);
}

TEST_F(StartUp, MainWithoutAPackEndsWithStatusTwo) {
  write_file("zeb.tpk", resource_archive({}));
  char program[] = "zeb";
  char* argv[] = {program, nullptr};
  testing::internal::CaptureStdout();
  // Status 2 is returned by zeb_main, whereas the bad pack in the next test ends the program from
  // inside the call.
  const int status = zeb_main(1, argv);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 2);
  // The usage follows the banner directly, with no sound card lines between them.
  EXPECT_NE(out.find("  Initialising...\n\n Syntax Incorrect:"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 8), "\nError\n\n");
  EXPECT_EQ(resource_pack.resource_loaded, 0);
  EXPECT_EQ(m.files().open_count(), 0);
}

TEST_F(StartUp, MainEndsWithStatusThreeOnABadPack) {
  write_file("bad.pak", "not a pack at all");
  char program[] = "zeb", pack[] = "bad.pak";
  char* argv[] = {program, pack, nullptr};
  testing::internal::CaptureStdout();
  EXPECT_EQ(exit_status_of([&] { zeb_main(2, argv); }), 3);
  const std::string out = testing::internal::GetCapturedStdout();
  // The message with its line ends is 36 bytes, and it must be the last thing printed.
  EXPECT_EQ(out.substr(out.size() - 36), "\nNot a valid id Software Pack file\n\n");
}

}  // namespace
