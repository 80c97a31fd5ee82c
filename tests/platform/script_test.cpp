// Key scripts and scripted headless runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/frontends/headless.h"
#include "platform/frontends/key_script.h"
#include "platform/machine.h"
#include "tests/platform/run_binary.h"

namespace {

TEST(KeyScript, ParsesNamesStringsCharactersWaitsAndDumps) {
  std::vector<ScriptItem> items;
  std::string error;
  ASSERT_TRUE(parse_key_script("Esc F12 KP+ # a comment\n \"a B\" y wait=250 Up dump=screen1 \"\\\"\"", items, error))
      << error;
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[0].key.scan, 0x01);
  EXPECT_EQ(items[1].key.scan, 0x86);
  EXPECT_EQ(items[2].key.scan, 0x4E);
  EXPECT_EQ(items[2].key.character, '+');
  EXPECT_EQ(items[3].key.character, 'a');
  EXPECT_EQ(items[4].key.scan, 0x39);
  EXPECT_EQ(items[5].key.character, 'B');
  EXPECT_EQ(items[5].key.scan, 0x30);
  EXPECT_EQ(items[6].key.scan, 0x15);  // y
  EXPECT_FALSE(items[6].timed);
  EXPECT_TRUE(items[7].timed);
  EXPECT_EQ(items[7].wait, 250 * TICKS_PER_MS);
  EXPECT_EQ(items[7].key.character, 0xE0);
  EXPECT_EQ(items[8].kind, ScriptItem::DUMP);
  EXPECT_EQ(items[8].name, "screen1");
  EXPECT_EQ(items[9].key.character, '"');

  for (const char* bad : {"Escape", "wait=x y", "wait=10", "\"open", "dump=../x", "ab"}) {
    items.clear();
    EXPECT_FALSE(parse_key_script(bad, items, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

std::vector<ScriptItem> script(const char* text) {
  std::vector<ScriptItem> items;
  std::string error;
  EXPECT_TRUE(parse_key_script(text, items, error)) << error;
  return items;
}

TEST(Headless, PlainKeysSurviveADrainLoopTypedAheadKeysDoNot) {
  TempDir dir;
  Machine m;
  MachineScope s(m);
  HeadlessFrontEnd front(script("a wait=100 b c"), dir.path());
  m.set_front_end(&front);
  front.start(m);
  while (kbhit()) getch();  // finds the buffer empty: 'a' is typed just then
  EXPECT_EQ(getch(), 'a');
  delay(150);  // 'b' arrives 100 ms after 'a' while the program is busy
  while (kbhit()) getch();  // eats 'b'; 'c' comes at this wait
  EXPECT_EQ(getch(), 'c');
  try {
    getch();
    FAIL() << "a wait after the script's end must end the run";
  } catch (const MachineExit& e) {
    EXPECT_EQ(e.status, Machine::EXIT_INPUT_EXHAUSTED);
  }
}

TEST(Headless, TimedKeyArrivesAtItsMomentAndPollingAfterTheEndStops) {
  TempDir dir;
  Machine m;
  MachineScope s(m);
  HeadlessFrontEnd front(script("wait=500 x"), dir.path());
  m.set_front_end(&front);
  front.start(m);
  EXPECT_EQ(getch(), 'x');
  EXPECT_EQ(m.now() / TICKS_PER_MS, 500u);
  // A program polling an empty keyboard after the script's end is stopped.
  EXPECT_THROW(
      {
        for (;;) kbhit();
      },
      MachineExit);
}

class ScriptedRun : public ::testing::Test {
 protected:
  TempDir dir;
  RunResult run(const std::string& keys, std::vector<std::string> extra = {}) {
    write_file("keys.txt", keys);
    std::vector<std::string> args{"--display=headless", "--keys=keys.txt", "--dump-dir=dumps"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_binary(MACHINE_DEMO_BINARY, args);
  }
};

TEST_F(ScriptedRun, SameDumpsOnEveryRun) {
  const char* keys = "a b c dump=one F5 dump=picture x wait=30 Up dump=two Esc";
  std::string first[4];
  for (int round = 0; round < 2; ++round) {
    const RunResult r = run(keys);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "machine demo\n");  // before the display was touched
    const std::string files[4] = {read_file("dumps/one.txt"), read_file("dumps/one.attr"),
                                  read_file("dumps/picture.png"), read_file("dumps/two.txt")};
    for (int i = 0; i < 4; ++i) {
      ASSERT_FALSE(files[i].empty()) << i;
      if (round == 0) first[i] = files[i];
      else EXPECT_EQ(files[i], first[i]) << i;
    }
    std::filesystem::remove_all("dumps");
  }
  // 25 lines of 80 characters; 25 lines of 80 two-digit attributes.
  EXPECT_NE(first[0].find(" keys:"), std::string::npos);
  EXPECT_NE(first[0].find(" abc"), std::string::npos);
  EXPECT_EQ(std::count(first[0].begin(), first[0].end(), '\n'), 25);
  EXPECT_EQ(first[1].size(), 25u * 161u);
  EXPECT_EQ(first[1].substr(0, 4), "0707");
  EXPECT_EQ(first[1].substr(161 + 2, 4), "1F1F");  // row 2 from column 2: the window
  EXPECT_EQ(first[2].substr(1, 3), "PNG");
  EXPECT_NE(first[3].find(" [48]"), std::string::npos);  // the mode set cleared the rest
}

TEST_F(ScriptedRun, UsedUpScriptEndsWith124AndLeavesTheLastScreen) {
  const RunResult r = run("q");
  EXPECT_EQ(r.status, 124);
  EXPECT_NE(r.err.find("key script"), std::string::npos);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  EXPECT_NE(read_file("dumps/last.txt").find(" q"), std::string::npos);
}

TEST_F(ScriptedRun, OptionsHelpVersionAndErrors) {
  RunResult r = run_binary(MACHINE_DEMO_BINARY, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--display="), std::string::npos);
  EXPECT_NE(r.out.find("usage: machine_demo"), std::string::npos);
  r = run_binary(MACHINE_DEMO_BINARY, {"--version"});
  EXPECT_EQ(r.out, "machine_demo 1.0\n");
  r = run_binary(MACHINE_DEMO_BINARY, {"--bogus=1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--bogus"), std::string::npos);
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  r = run_binary(MACHINE_DEMO_BINARY, {"--display=window", "--keys=-", "3"}, "Esc");
  EXPECT_EQ(r.status, 3);  // the program's own argument came through; keys from stdin
  EXPECT_NE(r.err.find("running headless"), std::string::npos);
  r = run("Esc", {"--", "--version"});
  EXPECT_EQ(r.out, "machine demo\n");  // "--" ends the machine's options: the program ran
  EXPECT_EQ(r.status, uint8_t('-' - '0'));
}

TEST_F(ScriptedRun, AudioCaptureHoldsTheBeep) {
  const RunResult r = run("F1 Esc", {"--audio-out=beep.wav"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string wav = read_file("beep.wav");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  size_t sounding = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2)
    if (wav[i] || wav[i + 1]) ++sounding;
  EXPECT_NEAR(double(sounding), 0.2 * 44100, 50);
}

// A capture the host cannot take in full (a full disk) is reported, and the run fails.
TEST_F(ScriptedRun, AnAudioCaptureThatCannotBeWrittenIsReported) {
  const RunResult r = run("F1 Esc", {"--audio-out=/dev/full"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("audio capture /dev/full"), std::string::npos) << r.err;
}

// The clock is the one the front end showing the run needs: virtual headless, also
// where a window or the terminal was asked for and the run falls back to headless;
// real where --clock says so. Three beeps are 0.6 s of machine time.
TEST_F(ScriptedRun, TheClockIsTheOneTheFrontEndNeeds) {
  struct Saved {
    std::string name, value;
    bool set;
  };
  std::vector<Saved> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    saved.push_back({name, v ? v : "", v != nullptr});
    ::unsetenv(name);
  }
  struct Case {
    std::vector<std::string> options;
    bool real;
  };
  const Case cases[] = {
      {{"--display=headless"}, false},
      {{"--display=window"}, false},    // no display: headless
      {{"--display=terminal"}, false},  // standard input is no terminal: headless
      {{"--display=headless", "--clock=real"}, true},
  };
  write_file("keys.txt", "F1 F1 F1 Esc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.front() + (c.real ? " real" : ""));
    std::vector<std::string> args = c.options;
    args.push_back("--keys=keys.txt");
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = run_binary(MACHINE_DEMO_BINARY, args);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, 0) << r.err;
    if (c.real) EXPECT_GE(seconds, 0.6);
    else EXPECT_LT(seconds, 0.5);
  }
  for (const Saved& s : saved)
    if (s.set) ::setenv(s.name.c_str(), s.value.c_str(), 1);
}

TEST_F(ScriptedRun, TenThousandKeysTakeWellUnderASecond) {
  std::string keys;
  for (int i = 0; i < 10000; ++i) keys += "a ";
  keys += "Esc";
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = run(keys);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LT(seconds, 1.0);
  std::printf("10,000 scripted keys: %.3f s\n", seconds);
}

}  // namespace
