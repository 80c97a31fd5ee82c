// WAV playback on the machine: what reaches the audio output, block by block, and how
// every kind of entry and every wrong setting ends.
#include <gtest/gtest.h>

#include <set>

#include "platform/machine.h"
#include "sound/play_wav_entry.h"
#include "sound/sound_config.h"
#include "tests/sound/sound_fixture.h"

namespace {

constexpr Ticks SAMPLE_11025 = 90 * TICKS_PER_US;  // time constant 166

TEST_F(PlaybackFixture, EightBitSamplesComeOutAtTheirRateWholeAndWithoutGaps) {
  for (size_t n : {size_t(10000), size_t(3000), size_t(8192), size_t(1)}) {
    audio.clear();
    WavSpec w;
    w.samples = ramp(n);
    load({{"sound/a.wav", wav_bytes(w)}});
    const Ticks start = m().now();
    play_wav_entry(0);
    const Ticks took = m().now() - start;
    EXPECT_EQ(played(), n);
    EXPECT_TRUE(same_samples(played_samples(), w.samples)) << n;  // every sample once, in order, no header byte
    // Four output samples to each of the card's; a gap between blocks would hold one longer.
    EXPECT_LE(longest_run(), 5u) << n;
    // The reset's 20 ms, then the samples at 90 us each.
    EXPECT_GE(took, 20 * TICKS_PER_MS + n * SAMPLE_11025);
    EXPECT_LT(took, 21 * TICKS_PER_MS + n * SAMPLE_11025);
    EXPECT_EQ(m().sound_blaster()->time_constant(), 166);
    EXPECT_FALSE(m().sound_blaster()->speaker());
  }
}

TEST_F(PlaybackFixture, SixteenBitAndStereoPlayAsEightBitMono) {
  const std::string expected = ramp(5000);
  struct Case {
    uint16_t channels, bits;
  } cases[] = {{1, 16}, {2, 16}, {2, 8}};
  for (const Case& c : cases) {
    audio.clear();
    WavSpec w;
    w.channels = c.channels;
    w.bits = c.bits;
    w.rate = 22050;
    for (char e : expected) {
      const uint8_t u = uint8_t(e);
      for (int ch = 0; ch < c.channels; ++ch) {
        if (c.bits == 8) {
          w.samples += char(ch == 0 ? u : u);  // both channels alike: the mean is the sample
        } else {
          const int16_t s = int16_t((int(u) - 128) * 256 + (ch == 0 ? 100 : 60));  // the mean keeps the high byte
          w.samples += le16(uint16_t(s));
        }
      }
    }
    load({{"x.wav", wav_bytes(w)}});
    play_wav_entry(0);
    EXPECT_EQ(played(), expected.size()) << c.channels << "x" << c.bits;
    EXPECT_TRUE(same_samples(played_samples(), expected)) << c.channels << "x" << c.bits;
    EXPECT_EQ(m().sound_blaster()->time_constant(), 211);
  }
}

TEST_F(PlaybackFixture, ChunksAreWalkedAndOnlyTheDataChunkPlays) {
  WavSpec w;
  w.samples = ramp(4097);
  w.before = riff_chunk("JUNK", std::string(27, 'j'));  // odd: a pad byte follows
  w.between = riff_chunk("LIST", std::string(40, 'l')) + riff_chunk("cue ", std::string(28, 'c'));
  w.after = riff_chunk("id3 ", std::string(300, 'i')) + riff_chunk("LIST", std::string(64, 'z'));
  // The next entry's bytes follow in the pack: never played.
  load({{"a.wav", wav_bytes(w)}, {"b.lmp", std::string(5000, char(0x11))}});
  play_wav_entry(0);
  EXPECT_EQ(played(), 4097u);
  EXPECT_TRUE(same_samples(played_samples(), w.samples));
}

TEST_F(PlaybackFixture, DataChunkLongerThanTheEntryIsClampedToIt) {
  WavSpec w;
  w.samples = ramp(6000);
  std::string bytes = wav_bytes(w);
  bytes.resize(bytes.size() - 1000);  // the data chunk claims 1000 bytes beyond the entry
  load({{"a.wav", bytes}, {"b.lmp", std::string(3000, char(0x11))}});
  play_wav_entry(0);
  EXPECT_EQ(played(), 5000u);
  EXPECT_TRUE(same_samples(played_samples(), w.samples.substr(0, 5000)));
}

TEST_F(PlaybackFixture, EntriesThatAreNoPlayableSoundPlayNothingAndTouchNoCard) {
  auto variant = [](auto change) {
    WavSpec w;
    w.samples = ramp(2000);
    change(w);
    return wav_bytes(w);
  };
  const std::string cases[] = {
      variant([](WavSpec& w) { w.riff = "RIFX"; }),
      variant([](WavSpec& w) { w.wave = "AVI "; }),
      variant([](WavSpec& w) { w.format_tag = 3; }),       // IEEE float
      variant([](WavSpec& w) { w.format_tag = 0xFFFE; }),  // extensible
      variant([](WavSpec& w) { w.format_tag = 2; }),       // ADPCM
      variant([](WavSpec& w) { w.rate = 0; }),
      variant([](WavSpec& w) { w.bits = 4; }),
      variant([](WavSpec& w) { w.channels = 6; }),
      variant([](WavSpec& w) { w.samples.clear(); }),       // no samples
      variant([](WavSpec& w) { w.samples = "x"; w.bits = 16; }),  // not one whole frame
      wav_bytes(WavSpec{}).substr(0, 36),                   // no data chunk
      "RIFF",
      "",
  };
  for (const std::string& bytes : cases) {
    load({{"a.wav", bytes}});
    const InterruptHandler vector = getvect(0x0D);
    const Ticks start = m().now();
    play_wav_entry(0);
    EXPECT_EQ(played(), 0u);
    EXPECT_EQ(getvect(0x0D), vector);
    EXPECT_LT(m().now() - start, TICKS_PER_MS);  // no reset was made
  }
}

TEST_F(PlaybackFixture, RatesOf32768AndAboveAreNotWrapped) {
  for (uint32_t rate : {32768u, 44100u, 65536u + 11025u}) {
    WavSpec w;
    w.rate = rate;
    w.samples = ramp(5000);
    load({{"a.wav", wav_bytes(w)}});
    const Ticks start = m().now();
    play_wav_entry(0);
    EXPECT_EQ(played(), 5000u) << rate;
    const Ticks per_sample = (256 - m().sound_blaster()->time_constant()) * TICKS_PER_US;
    EXPECT_EQ(per_sample, 1'000'000 / rate * TICKS_PER_US) << rate;
    EXPECT_LT(m().now() - start, 21 * TICKS_PER_MS + 5000 * per_sample);
  }
}

TEST_F(PlaybackFixture, SoundDisabledReturnsAtOnce) {
  WavSpec w;
  w.samples = ramp(5000);
  load({{"a.wav", wav_bytes(w)}});
  sound_config.enabled = 0;
  const Ticks start = m().now();
  play_wav_entry(0);
  EXPECT_EQ(played(), 0u);
  EXPECT_LT(m().now() - start, TICKS_PER_MS);
}

// A wrong IRQ, DMA channel or port, or no card: the playback ends, the speaker is off,
// the vector is given back and the buffers are free again.
TEST_F(PlaybackFixture, WrongSettingsOrNoCardEndWithinTheBound) {
  struct Case {
    const char* what;
    bool card;
    uint16_t base;
    int16_t irq, dma;
  } cases[] = {
      {"IRQ 7 for a card on 5", true, 0x220, 7, 1},
      {"DMA 3 for a card on 1", true, 0x220, 5, 3},
      {"port 240h for a card at 220h", true, 0x240, 5, 1},
      {"no card", false, 0x220, 5, 1},
  };
  for (const Case& c : cases) {
    MachineConfig config;
    config.sound_card = c.card;
    WavSpec w;
    w.samples = ramp(20000);
    load({{"a.wav", wav_bytes(w)}}, config);
    sound_config.base_port = c.base;
    sound_config.irq = c.irq;
    sound_config.dma_channel = c.dma;
    const InterruptHandler vector = getvect(uint8_t(c.irq + 8));
    const FarPtr before = dma_alloc(4096);
    farfree(before);
    const Ticks start = m().now();
    play_wav_entry(0);
    // The first block's 369 ms and a little more at most.
    EXPECT_LT(m().now() - start, 700 * TICKS_PER_MS) << c.what;
    EXPECT_EQ(getvect(uint8_t(c.irq + 8)), vector) << c.what;
    if (c.card) {
      EXPECT_FALSE(m().sound_blaster()->speaker()) << c.what;
      EXPECT_FALSE(m().sound_blaster()->playing()) << c.what;
      EXPECT_LE(played(), 4096u) << c.what;
    }
    const FarPtr after = dma_alloc(4096);
    EXPECT_EQ(after.seg, before.seg) << c.what;  // both buffers were given back
    farfree(after);
  }
}

// A key during the first of three blocks: that block ends, the final block plays from
// the read buffer (the second block's start), and the key waits for the browser.
TEST_F(PlaybackFixture, KeyStopsAfterThePlayingBlockAndStaysForTheBrowser) {
  WavSpec w;
  w.samples = ramp(3 * 4096 + 100);
  load({{"a.wav", wav_bytes(w)}});
  m().schedule(m().now() + 100 * TICKS_PER_MS, [this](Ticks) { m().type_key(Key{0x50, 0xE0}); });
  play_wav_entry(0);
  EXPECT_EQ(played(), 4096u + 100u);
  EXPECT_TRUE(same_samples(played_samples(), w.samples.substr(0, 4096 + 100)));
  ASSERT_FALSE(m().keyboard().empty());
  EXPECT_EQ(m().keyboard().peek().scan, 0x50);
}

// Esc, pressed to silence the sound, stops it as any key does and goes no further: the
// browser would end on it.
TEST_F(PlaybackFixture, EscStopsThePlaybackAndIsTakenByIt) {
  WavSpec w;
  w.samples = ramp(3 * 4096 + 100);
  load({{"a.wav", wav_bytes(w)}});
  m().schedule(m().now() + 100 * TICKS_PER_MS, [this](Ticks) { m().type_key(Key{0x01, 0x1B}); });
  play_wav_entry(0);
  EXPECT_EQ(played(), 4096u + 100u);
  EXPECT_TRUE(same_samples(played_samples(), w.samples.substr(0, 4096 + 100)));
  EXPECT_TRUE(m().keyboard().empty());
}

TEST_F(PlaybackFixture, TwoPlaybacksInARowPlayAlike) {
  WavSpec w;
  w.samples = ramp(9000);
  load({{"a.wav", wav_bytes(w)}});
  const InterruptHandler vector = getvect(0x0D);
  play_wav_entry(0);
  const std::string first = played_samples();
  const size_t end_first = audio.size();
  play_wav_entry(0);
  EXPECT_EQ(played(), 18000u);
  EXPECT_TRUE(same_samples(first, w.samples));
  EXPECT_TRUE(same_samples(played_samples(end_first), w.samples));
  EXPECT_EQ(getvect(0x0D), vector);
}

// The real sounds of a free Quake data set, when it is there: each plays exactly its
// data chunk's samples in its data chunk's time.
TEST_F(PlaybackFixture, RealWavsPlayTheirDataChunk) {
  const std::filesystem::path root = std::string(ZEB_REALDATA_DIR) + "/librequake/lq1/sound";
  if (!std::filesystem::exists(root)) GTEST_SKIP() << root << " is absent";
  struct Expect {
    std::string name;
    uint64_t frames;
    uint32_t rate;
  };
  std::vector<FixtureEntry> entries;
  std::vector<Expect> expected;
  for (const auto& f : std::filesystem::recursive_directory_iterator(root)) {
    if (f.path().extension() != ".wav") continue;
    const std::string bytes = read_file(f.path().string());
    // The test's own walk of the chunks.
    uint64_t frames = 0;
    uint32_t rate = 0;
    uint16_t align = 0;
    bool pcm = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
      const std::string id = bytes.substr(at, 4);
      const uint32_t size = uint32_t(int32_at(bytes, at + 4));
      if (id == "fmt ") {
        pcm = uint8_t(bytes[at + 8]) == 1 && bytes[at + 9] == 0;
        rate = uint32_t(int32_at(bytes, at + 12));
        align = le16_at(bytes, at + 20);
      }
      if (id == "data") {
        frames = std::min<uint64_t>(size, bytes.size() - at - 8) / (align ? align : 1);
        break;
      }
      at += 8 + uint64_t(size) + (size & 1);
    }
    if (!pcm || frames == 0) continue;
    entries.push_back({f.path().filename().string(), bytes});
    expected.push_back({f.path().filename().string(), frames, rate});
    if (entries.size() == 40) break;
  }
  ASSERT_FALSE(entries.empty());
  load(entries);
  for (size_t i = 0; i < expected.size(); ++i) {
    const uint64_t before = played();
    const Ticks start = m().now();
    play_wav_entry(uint16_t(i));
    EXPECT_EQ(played() - before, expected[i].frames) << expected[i].name;
    const Ticks per_sample = (256 - m().sound_blaster()->time_constant()) * TICKS_PER_US;
    EXPECT_GE(m().now() - start, expected[i].frames * per_sample) << expected[i].name;
    EXPECT_LT(m().now() - start, expected[i].frames * per_sample + 25 * TICKS_PER_MS) << expected[i].name;
  }
}

}  // namespace

namespace {

// The demo pack's sounds, made by the project's own tool: 8-bit at 11,025 and 22,050 Hz
// and a 16-bit one, each played whole.
TEST_F(PlaybackFixture, DemoPackSoundsPlayWhole) {
  const std::string path = std::string(ZEB_BUILD_DIR) + "/demo.pak";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no demo pack built at " << path;
  const std::string pack = read_file(path);
  std::vector<FixtureEntry> sounds;
  const int32_t dir = int32_at(pack, 4), length = int32_at(pack, 8);
  for (int32_t at = dir; at + 64 <= dir + length; at += 64) {
    const std::string name = pack.substr(size_t(at), 56).c_str();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".wav")
      sounds.push_back({name, pack.substr(size_t(int32_at(pack, size_t(at) + 56)), size_t(int32_at(pack, size_t(at) + 60)))});
  }
  ASSERT_GE(sounds.size(), 3u);
  load(sounds);
  std::set<std::pair<uint32_t, int>> kinds;
  for (size_t i = 0; i < sounds.size(); ++i) {
    const std::string& wav = sounds[i].data;
    const uint32_t rate = uint32_t(int32_at(wav, 24));
    const int bits = uint8_t(wav[34]);
    const uint32_t frames = uint32_t(int32_at(wav, 40)) / uint32_t(bits / 8);
    kinds.insert({rate, bits});
    const uint64_t before = played();
    play_wav_entry(uint16_t(i));
    EXPECT_EQ(played() - before, frames) << sounds[i].name;
  }
  EXPECT_TRUE(kinds.count({11025, 8}));
  EXPECT_TRUE(kinds.count({22050, 8}));
  EXPECT_TRUE(kinds.count({22050, 16}));
}

}  // namespace

namespace {

// A directory that claims an entry far past the file's end, up to where a file position
// ends: nothing is read, nothing plays, no position wraps.
TEST_F(PlaybackFixture, EntryClaimedBeyondTheFilePlaysNothing) {
  load({{"a.wav", wav_bytes(WavSpec{})}});
  write_file("far.pak",
             PackLayout{.entries = {{"sound/far.wav", "", 0x7FFFFFF0, 0x7FFFFFFF}}, .directory_first = true}.bytes());
  reset_program_state();
  ASSERT_EQ(load_pack("far.pak").status, -1);
  play_wav_entry(0);
  EXPECT_EQ(played(), 0u);
}

}  // namespace

namespace {

// A pack of one entry whose record, and whose data chunk, claim 50 MB where the file ends
// after a few thousand samples: those samples play, and the playback ends with them (at
// 90 us a sample, not the 75 minutes of silence the claim would take).
TEST_F(PlaybackFixture, ClaimPastTheFileEndPlaysOnlyTheSamplesPresent) {
  constexpr uint32_t CLAIM = 50'000'000;
  struct Case {
    const char* what;
    uint16_t channels, bits;
    size_t frames;  // present in the file
    size_t loose;   // bytes of a frame cut by the file's end
  };
  const Case cases[] = {
      {"8-bit, under a block", 1, 8, 3000, 0},
      {"8-bit, across a block", 1, 8, 5000, 0},
      {"16-bit stereo, a frame cut", 2, 16, 2500, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WavSpec w;
    w.channels = c.channels;
    w.bits = c.bits;
    const std::string expected = ramp(c.frames);
    for (char e : expected)
      for (int ch = 0; ch < c.channels; ++ch)
        w.samples += c.bits == 8 ? std::string(1, e) : le16(uint16_t(int16_t((uint8_t(e) - 128) * 256 + 100)));
    w.samples += std::string(c.loose, '\x7F');
    const std::string plain = wav_bytes(w);
    const std::string wav = patched(plain, plain.find("data") + 4, le32(CLAIM));
    audio.clear();
    load({{"x.wav", ""}});
    // The directory first, so that nothing but the entry's bytes lies behind it.
    write_file("claim.pak",
               PackLayout{.entries = {{"sound/a.wav", wav, {}, int32_t(CLAIM)}}, .directory_first = true}.bytes());
    reset_program_state();
    ASSERT_EQ(load_pack("claim.pak").status, -1);
    // Should the playback run on, a key ends it after two seconds.
    m().schedule(m().now() + 2000 * TICKS_PER_MS, [this](Ticks) { m().type_key(Key{0x01, 0x1B}); });
    const Ticks start = m().now();
    play_wav_entry(0);
    EXPECT_EQ(played(), c.frames);
    EXPECT_TRUE(same_samples(played_samples(), expected));
    EXPECT_LT(m().now() - start, 21 * TICKS_PER_MS + c.frames * SAMPLE_11025);
    EXPECT_TRUE(m().keyboard().empty());  // it ended before the key came
  }
}

}  // namespace
