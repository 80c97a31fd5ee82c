// The real zeb binary playing sounds: headless runs with a key script and the audio
// output captured to a WAV file; the sound card's machine option and the dialog.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/platform/run_binary.h"
#include "tests/sound/sound_fixture.h"

namespace {

// The capture's samples (44,100 Hz, 16-bit mono after a 44-byte header).
std::vector<int16_t> captured(const std::string& path) {
  const std::string bytes = read_file(path);
  std::vector<int16_t> s;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) s.push_back(int16_t(le16_at(bytes, i)));
  return s;
}

// The card's 8-bit samples back from the output: runs merged, silence left out.
std::string decoded(const std::vector<int16_t>& audio) {
  std::string out;
  int last = -1;
  for (int16_t v : audio) {
    const int b = v / 256 + 128;
    if (v == 0 || b == last) continue;
    out += char(b);
    last = b;
  }
  return out;
}

// Samples between the first and the last sound that are silence: a gap in the stream.
size_t gaps(const std::vector<int16_t>& audio) {
  size_t first = 0, last = audio.size();
  while (first < audio.size() && audio[first] == 0) ++first;
  while (last > first && audio[last - 1] == 0) --last;
  size_t silent = 0;
  for (size_t i = first; i < last; ++i) silent += audio[i] == 0;
  return silent;
}

class SoundSession : public testing::Test {
 protected:
  RunResult run(const std::string& keys, const std::vector<std::string>& options = {}) {
    write_file("keys.txt", keys);
    std::vector<std::string> args{"--display=headless", "--keys=keys.txt", "--dump-dir=dumps", "--audio-out=out.wav"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("pack.pak");
    return run_binary(ZEB_BINARY, args);
  }
  // The browser's bar starts on the fifth row: the sound is the fifth entry.
  static void write_pack(const std::string& wav) {
    write_file("pack.pak", pack_bytes({{"quake.rc", "exec"}, {"a.cfg", "bind"}, {"b.cfg", "bind"},
                                       {"maps/e1m1.bsp", "bsp"}, {"sound/ramp.wav", wav}}));
  }
  void SetUp() override {
    WavSpec w;
    w.samples = sound;
    write_pack(wav_bytes(w));
  }
  TempDir dir;
  const std::string sound = ramp(10000);  // three blocks: 4096, 4096 and 1808 samples
};

TEST_F(SoundSession, F5PlaysTheSoundWholeAtItsRate) {
  const RunResult r = run("Space F5 wait=2000 Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<int16_t> audio = captured("out.wav");
  EXPECT_TRUE(same_samples(decoded(audio), sound));
  EXPECT_EQ(gaps(audio), 0u);
  size_t sounding = 0;
  for (int16_t v : audio) sounding += v != 0;
  // 10,000 samples of 90 us: 0.9 s, 39,690 output samples.
  EXPECT_NEAR(double(sounding), 10000 * 90e-6 * 44100, 10);
}

TEST_F(SoundSession, KeyStopsAfterThePlayingBlockAndThenActsInTheBrowser) {
  // F6 comes while the first block plays: that block and the final block's 1808
  // samples play, then F6 shows the pack information.
  const RunResult r = run("Space F5 F6 dump=after Space Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(same_samples(decoded(captured("out.wav")), sound.substr(0, 4096 + 1808)));
  EXPECT_NE(read_file("dumps/after.txt").find("PackSize:"), std::string::npos) << read_file("dumps/after.txt");
}

// Esc pressed to silence a sound only stops it: the browser stays, and the next Esc
// ends ZEB.
TEST_F(SoundSession, EscStopsTheSoundAndNothingElse) {
  const RunResult r = run("Space F5 Esc dump=after Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(same_samples(decoded(captured("out.wav")), sound.substr(0, 4096 + 1808)));
  EXPECT_NE(read_file("dumps/after.txt").find("Entry name"), std::string::npos) << read_file("dumps/after.txt");
  EXPECT_NE(read_file("dumps/last.txt").find("ZEB"), std::string::npos) << "the end screen";
}

TEST_F(SoundSession, TwoF5PressesPlayTwice) {
  const RunResult r = run("Space F5 wait=1500 F5 wait=1500 Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(same_samples(decoded(captured("out.wav")), sound + sound));
}

TEST_F(SoundSession, ACardElsewhereIsFoundThroughItsBlaster) {
  const RunResult r = run("Space F5 wait=2000 Esc", {"--sound-card=A240 I7 D3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Sound Blaster reset successful"), std::string::npos) << r.out;
  EXPECT_TRUE(same_samples(decoded(captured("out.wav")), sound));
}

// BLASTER names another IRQ than the card's: the sound never interrupts, the playback
// ends after its bound, and the browser answers keys again.
TEST_F(SoundSession, WrongIrqNeverHangs) {
  const RunResult r = run("Space F5 wait=3000 Down Esc", {"--sound-card=A220 I7 D1", "--blaster=A220 I5 D1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string played = decoded(captured("out.wav"));
  EXPECT_TRUE(same_samples(played, sound.substr(0, 4096)));  // one block, then the bound
}

TEST_F(SoundSession, NoCardMeansNoBlasterAndTheDialog) {
  // "No Sound", then the reset at 220h finds nothing: its message waits for a key.
  const RunResult r = run("dump=dialog 0 dump=reset Space Space Esc", {"--sound-card=none"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file("dumps/reset.txt").find("Sound Blaster reset failed! Your settings may be wrong."),
            std::string::npos);
  EXPECT_NE(read_file("dumps/dialog.txt").find("Enter you Sound Card Name:"), std::string::npos);
  const RunResult bad = run("Esc", {"--sound-card=A220 I5 D7"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--sound-card takes"), std::string::npos) << bad.err;
}

TEST_F(SoundSession, BlasterNoneBringsTheDialogAndAnswerOnePlays) {
  const RunResult r = run("1 2 5 1 Space Space F5 wait=2000 Esc", {"--blaster=none"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(same_samples(decoded(captured("out.wav")), sound));
}

// Ten seconds of sound headless take no real time: beside the same session without
// the sound, measured in the same run.
TEST_F(SoundSession, TenSecondsOfSoundTakeNoRealTime) {
  WavSpec w;
  w.samples = ramp(111111);  // 10 s at 11,111 samples a second
  write_pack(wav_bytes(w));
  auto timed = [&](const std::string& keys) {
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = run(keys);
    EXPECT_EQ(r.status, 0) << r.err;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const double baseline = timed("Space wait=10500 Esc");  // ten seconds in the browser
  const double with_sound = timed("Space F5 wait=10500 Esc");
  EXPECT_EQ(decoded(captured("out.wav")).size(), 111111u);
  std::printf("10 s of sound headless: %.3f s of real time; the same session without it: %.3f s\n", with_sound,
              baseline);
  EXPECT_LT(with_sound - baseline, 0.1);
}

}  // namespace
