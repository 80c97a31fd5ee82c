// One walk over a WAV's chunks for both programs: for each layout, ZEB plays the sound
// exactly when PAKLINT finds nothing wrong with its header, so the two never disagree.
#include <gtest/gtest.h>

#include <string>

#include "paklint/paklint.h"
#include "sound/wav_header.h"
#include "tests/browser/pack_fixture.h"
#include "tests/sound/sound_fixture.h"

namespace {

std::string junk_chunks(uint32_t n) {
  std::string out;
  for (uint32_t i = 0; i < n; ++i) out += riff_chunk("JUNK", "ab");
  return out;
}

// Each side is held to the table's plays value as well as to the other, so a mistake that both
// walks share still fails here.
TEST(WavWalk, ZebPlaysWhatPaklintPasses) {
  struct Layout {
    const char* what;
    WavSpec wav;
    bool plays;
  };
  WavSpec plain;
  plain.samples = ramp(300);
  WavSpec seventy = plain, too_many = plain, padded = plain, data_first = plain, not_riff = plain;
  seventy.before = junk_chunks(70);
  too_many.before = junk_chunks(WAV_MOST_CHUNKS);  // "fmt " would be the walk's 4097th head
  // Three data bytes make this chunk 8 + 3 bytes plus one pad byte, 12 in all. A walk that forgot
  // the pad would look for "fmt " one byte early and miss it.
  padded.before = riff_chunk("LIST", "odd");
  not_riff.riff = "RIFX";
  const Layout layouts[] = {
      {"fmt and data", plain, true},
      {"70 JUNK chunks before fmt", seventy, true},
      {"more chunks than the walk reads", too_many, false},
      {"an odd-sized chunk and its pad byte", padded, true},
      {"not RIFF", not_riff, false},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    const std::string pack = pack_bytes({{"sound/a.wav", wav_bytes(l.wav)}});

    const PackReport report = lint_pack_memory(reinterpret_cast<const uint8_t*>(pack.data()), pack.size());
    // Only codes that begin with wav- count, whether they concern the chunks or the sample format.
    // A complaint about the pack around the sound does not enter the comparison.
    bool header_fault = false;
    for (const Problem& p : report.problems)
      if (std::string(p.code).rfind("wav-", 0) == 0) header_fault = true;

    TempDir dir;
    write_file("pack.pak", pack);
    Machine m;
    MachineScope scope(m);
    // pack_state is global, so it is cleared before the load; the handle and entry 0 used below
    // then belong to this layout's pack.
    reset_program_state();
    ASSERT_EQ(load_pack("pack.pak").status, -1);
    WavSound sound{};
    const bool plays = read_wav_header(pack_state.handle, pack_state.entries[0].file_pos,
                                       pack_state.entries[0].file_len, &sound) == 1;
    EXPECT_EQ(plays, l.plays);
    EXPECT_EQ(!header_fault, l.plays);
    if (plays) {
      EXPECT_EQ(sound.frames, 300u);
    }
  }
}

}  // namespace
