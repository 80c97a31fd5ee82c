// The WAV capture of the headless front end's --audio-out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontends/wav_capture.h"
#include "tests/platform/test_support.h"

namespace {

uint32_t le32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}
uint16_t le16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

// The header gives the format and the sizes of what was written; the samples follow.
TEST(WavCapture, WritesAHeaderWithTheSizesAndTheSamples) {
  TempDir dir;
  WavCapture capture("out.wav", 44100);
  ASSERT_TRUE(capture.ok());
  const int16_t first[] = {0, 1000, -1000, 32767};
  const int16_t second[] = {-32768, 7};
  capture.write(first, 4);
  capture.write(second, 2);
  EXPECT_TRUE(capture.ok());
  ASSERT_TRUE(capture.close());
  const std::string wav = read_file("out.wav");
  ASSERT_EQ(wav.size(), 44u + 12u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(wav, 4), 36u + 12u);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le16(wav, 20), 1);  // PCM
  EXPECT_EQ(le16(wav, 22), 1);  // mono
  EXPECT_EQ(le32(wav, 24), 44100u);
  EXPECT_EQ(le32(wav, 28), 88200u);
  EXPECT_EQ(le16(wav, 34), 16);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(le32(wav, 40), 12u);
  const int16_t all[] = {0, 1000, -1000, 32767, -32768, 7};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(int16_t(le16(wav, 44 + 2 * i)), all[i]) << i;
}

// A file that cannot be made is not ok from the start; one whose writes the host
// refuses (a full disk) is not ok once that shows, and its close says so.
TEST(WavCapture, AWriteTheHostRefusesIsReported) {
  TempDir dir;
  WavCapture nowhere("missing/out.wav", 44100);
  EXPECT_FALSE(nowhere.ok());
  EXPECT_FALSE(nowhere.close());

  WavCapture full("/dev/full", 44100);
  const std::vector<int16_t> second(44100, 100);
  for (int k = 0; k < 4 && full.ok(); ++k) full.write(second.data(), second.size());
  EXPECT_FALSE(full.ok());  // a few buffers' worth has reached the host by now
  EXPECT_FALSE(full.close());
}

}  // namespace
