#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/pc.h"
#include "sound/wav_header.h"
#include "support/entry_bytes_in_file.h"

namespace {

bool read_at(int16_t handle, int32_t pos, void* out, uint16_t count) {
  return dos_lseek(handle, pos, DOS_SEEK_SET) == pos && dos_read(handle, out, count) == count;
}

}  // namespace

uint16_t read_wav_header(int16_t handle, int32_t entry_pos, int32_t entry_len, WavSound* sound) {
  // A directory may claim more bytes than the pack holds: only those present are sound,
  // so a damaged record plays what is there and no silence after it.
  const uint32_t length = uint32_t(entry_bytes_in_file(handle, entry_pos, entry_len));
  if (length < sizeof(RiffHeader)) return 0;
  RiffHeader riff;
  if (!read_at(handle, entry_pos, &riff, sizeof riff)) return 0;
  if (!wav_is_riff_wave(riff)) return 0;

  WavFormat format{};
  bool have_format = false, have_data = false;
  uint32_t data_offset = 0, data_bytes = 0;
  uint32_t offset = WAV_FIRST_CHUNK;
  for (uint32_t n = 0; n < WAV_MOST_CHUNKS && offset + sizeof(RiffChunk) <= length; ++n) {
    RiffChunk chunk;
    if (!read_at(handle, entry_pos + int32_t(offset), &chunk, sizeof chunk)) return 0;
    const uint32_t body = offset + uint32_t(sizeof chunk);
    if (wav_chunk_is(chunk, "fmt ") && !have_format) {
      if (chunk.size < sizeof(WavFormat) || body + sizeof(WavFormat) > length) return 0;
      if (!read_at(handle, entry_pos + int32_t(body), &format, sizeof format)) return 0;
      have_format = true;
    } else if (wav_chunk_is(chunk, "data") && !have_data) {
      // Exactly the chunk's samples, never past the entry: trailing chunks (ID3,
      // LIST) and the bytes of the next entry are no sound.
      data_offset = body;
      data_bytes = std::min<uint32_t>(chunk.size, length - body);
      have_data = true;
    }
    if (have_format && have_data) break;
    const uint64_t next = wav_next_chunk(offset, chunk);
    if (next > length) break;
    offset = uint32_t(next);
  }
  if (!have_format || !have_data) return 0;
  if (format.format_tag != WAV_FORMAT_PCM) return 0;  // compressed sound would play as noise
  if (format.channels < 1 || format.channels > 2) return 0;
  if (format.bits_per_sample != 8 && format.bits_per_sample != 16) return 0;
  if (format.rate == 0) return 0;
  sound->data_pos = entry_pos + int32_t(data_offset);
  sound->channels = format.channels;
  sound->bytes_per_sample = uint16_t(format.bits_per_sample / 8);
  sound->frames = data_bytes / (uint32_t(sound->channels) * sound->bytes_per_sample);
  sound->rate = format.rate;
  return 1;
}
