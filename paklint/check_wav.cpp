// A WAV sound: "RIFF", "WAVE", then chunks, each an id, a length and a body padded to an
// even length. Engines walk the chunks from offset 12 to find the first "fmt " and the
// first "data", stop at a chunk whose length is negative, take the samples from the
// "data" chunk as long as it says, and load only mono 8- or 16-bit PCM.
#include <cstring>

#include "paklint/paklint.h"

namespace {

// The id is four bytes with no terminator, so the length must be given; printable_bytes keeps odd
// bytes readable, as in "ab\x00c".
std::string chunk_name(const char id[4]) { return "\"" + printable_bytes(std::string(id, 4)) + "\""; }

// Offsets count from the start of the entry, not of the pack, so a read must add the entry's
// file_pos to them.
struct ChunkAt {
  bool found = false;
  uint64_t at = 0;    // offset of the chunk head inside the entry
  uint64_t size = 0;  // its body's length
};

}  // namespace

// Works in three stages: the RIFF header, a walk that notes the first "fmt " and "data" and stops
// at the first chunk that overruns, then a verdict on what was noted. The format is read only when
// both chunks were found, so a sound with a wav-header error gets no wav-format problem.
void check_wav(LintPack& pack, size_t index) {
  const LintEntry& entry = pack.entries[index];
  PakSource& source = *pack.source;
  const uint64_t base = uint64_t(entry.file_pos), length = uint64_t(entry.file_len);
  const int64_t at_entry = int64_t(index);
  RiffHeader riff{};
  if (length < sizeof riff) {
    add_problem(pack, "wav-header", Severity::error, at_entry,
                "the entry has " + bytes_text(length) + ", too few for a RIFF/WAVE header");
    return;
  }
  if (!read_source(source, base, &riff, sizeof riff)) return;
  if (!wav_is_riff_wave(riff)) {
    add_problem(pack, "wav-header", Severity::error, at_entry,
                "the entry does not begin with a RIFF/WAVE header: engines print \"Missing RIFF/WAVE chunks\" and "
                "play nothing");
    return;
  }

  ChunkAt fmt, data;
  uint64_t at = WAV_FIRST_CHUNK;
  size_t chunks = 0;
  bool overrun = false;
  RiffChunk bad{};
  uint64_t bad_at = 0, bad_end = 0;
  // A chunk head must fit whole; a few stray bytes after the last chunk end the walk without a
  // problem. WAV_MOST_CHUNKS bounds the work on an entry packed with tiny chunks.
  while (at + sizeof(RiffChunk) <= length && chunks < WAV_MOST_CHUNKS) {
    RiffChunk chunk{};
    if (!read_source(source, base + at, &chunk, sizeof chunk)) return;
    ++chunks;
    const uint64_t size = chunk.size.get_unsigned();
    // The sum is made in 64 bits, so a size near 0xffffffff cannot wrap round to a small end. The
    // pad byte is left out: an odd-sized last chunk may end exactly at the entry's end. A chunk at
    // 12 with size 16 ends at 36, which is 6 bytes too far in an entry of 30.
    const uint64_t end = at + sizeof chunk + size;
    // This comes before the chunk is noted, so fmt and data describe only chunks that lie wholly
    // inside the entry; the overrunning one is kept apart in bad.
    if (size > 0x7fffffff || end > length) {
      overrun = true;
      bad = chunk;
      bad_at = at;
      bad_end = end;
      break;
    }
    if (!fmt.found && wav_chunk_is(chunk, "fmt ")) fmt = {true, at, size};
    if (!data.found && wav_chunk_is(chunk, "data")) data = {true, at, size};
    at = wav_next_chunk(at, chunk);
  }

  if (overrun) {
    const uint64_t said = bad.size.get_unsigned();
    // The message shows the unsigned value, so a size field of 0xffffffff reads as 4294967295
    // bytes and the text adds that engines take it as negative.
    const bool negative = said > 0x7fffffff;
    const std::string what = "the " + chunk_name(bad.id) + " chunk at offset " + std::to_string(bad_at) + " says " +
                             std::to_string(said) + " bytes" +
                             (negative ? ", a negative length to engines"
                                       : " and runs " + bytes_text(bad_end - length) + " past the entry's end");
    // An overrunning first "data" chunk is a case of its own, since engines do find it and play
    // it. It must be tested before the general case below, which would report it as not found.
    if (!negative && !data.found && std::memcmp(bad.id, "data", 4) == 0) {
      add_problem(pack, "wav-header", Severity::error, at_entry,
                  what + ": engines play that many samples, reading past the sound");
      return;
    }
    // Engines find no chunk behind this one: a "fmt " that runs past the end is read, but
    // the search for "data" ends in it.
    const bool bad_is_fmt = !fmt.found && std::memcmp(bad.id, "fmt ", 4) == 0;
    // Names the chunk the search fails on: with "fmt " already noted, a "LIST" chunk that overruns
    // hides "data"; with neither noted, it hides "fmt " first.
    if (bad_is_fmt || !fmt.found || !data.found) {
      add_problem(pack, "wav-header", Severity::error, at_entry,
                  what + ": engines stop looking for chunks there, so they find no " +
                      (!fmt.found && !bad_is_fmt ? "\"fmt \"" : "\"data\"") + " chunk and play nothing");
      return;
    }
    // Only a warning, and no return: both chunks were noted before the overrun, so the format
    // still has to be checked below.
    add_problem(pack, "wav-header", Severity::warning, at_entry,
                what + ": engines stop looking for chunks there (after \"fmt \" and \"data\", so the sound plays)");
  }
  // True only when the walk ended without an overrun, as the block above returns if either chunk
  // is missing. The chunk count is mentioned only when the walk reached its cap, because a later
  // chunk might then exist.
  if (!fmt.found || !data.found) {
    const std::string missing = !fmt.found && !data.found ? "no \"fmt \" and no \"data\" chunk"
                                : !fmt.found              ? "no \"fmt \" chunk"
                                                          : "no \"data\" chunk";
    add_problem(pack, "wav-header", Severity::error, at_entry,
                "the sound has " + missing + (chunks >= WAV_MOST_CHUNKS ? " in its first " + std::to_string(WAV_MOST_CHUNKS) + " chunks" : "") +
                    ": engines print \"Missing " + (!fmt.found ? "fmt" : "data") + " chunk\" and play nothing");
    return;
  }
  // Besides reporting the short chunk, this keeps the read of WavFormat below inside the chunk's
  // body.
  if (fmt.size < sizeof(WavFormat)) {
    add_problem(pack, "wav-header", Severity::error, at_entry,
                "the \"fmt \" chunk has " + std::to_string(fmt.size) +
                    " bytes, fewer than the 16 of a PCM format: engines read the rest from the next chunk");
    return;
  }

  WavFormat format{};
  if (!read_source(source, base + fmt.at + sizeof(RiffChunk), &format, sizeof format)) return;
  std::string wrong;
  // Gathers every finding into one text joined by "; ", so a sound gets a single wav-format
  // problem however many fields are wrong.
  const auto also = [&](const std::string& what) { wrong += (wrong.empty() ? "" : "; ") + what; };
  // The casts make large field values print as unsigned: a tag of 0xfffe is shown as 65534.
  const int tag = uint16_t(format.format_tag.get()), channels = uint16_t(format.channels.get());
  const int bits = uint16_t(format.bits_per_sample.get());
  const uint32_t rate = uint32_t(format.rate);
  if (tag != 1) also("format " + std::to_string(tag) + " is not PCM (1): engines print \"Microsoft PCM format only\"");
  // Must be worked out before the stereo text is added, while wrong can hold only the tag's
  // finding. A 16-bit stereo PCM sound with a nonzero rate leaves it false and is charged to
  // ENGINE_QUAKE alone; the same sound at 24 bits is charged to both.
  const bool others = !wrong.empty() || channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate == 0;
  if (channels == 2)
    also("2 channels: the original engine loads only mono sounds (\"is a stereo sample\"); darkplaces plays stereo");
  else if (channels != 1)
    also(std::to_string(channels) + " channels: engines load mono sounds (and darkplaces stereo) only");
  if (bits != 8 && bits != 16)
    also(std::to_string(bits) + " bits per sample: engines play only 8- and 16-bit samples");
  if (rate == 0) also("a sample rate of 0");
  if (!wrong.empty())
    add_problem_for(pack, "wav-format", Severity::error, others ? BOTH_ENGINES : ENGINE_QUAKE, at_entry, wrong);
}
