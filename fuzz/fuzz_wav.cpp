// WAV playback: any bytes as the one .wav entry of a pack, played by the real
// play_wav_entry through the machine's Sound Blaster, DMA controller and PIC.
#include <string>

#include "pack/pack_state.h"
#include "fuzz/fuzz_machine.h"
#include "platform/pc.h"
#include "sound/play_wav_entry.h"
#include "sound/sound_config.h"

namespace {

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_enter_scratch_folder();
  // Header, the entry's bytes, then the directory of one entry.
  std::string pack = "PACK";
  put32(pack, uint32_t(12 + size));
  put32(pack, 64);
  pack.append(reinterpret_cast<const char*>(data), size);
  std::string name = "sound/fuzz.wav";
  name.resize(56, '\0');
  pack += name;
  put32(pack, 12);
  put32(pack, uint32_t(size));
  fuzz_write_file("fuzz.pak", reinterpret_cast<const uint8_t*>(pack.data()), pack.size());
  fuzz_on_machine([](Machine&) {
    reset_sound_config();
    sound_config.enabled = 1;
    fuzz_open_pack();
    play_wav_entry(0);
    // And once more, as a second F5 would: the handler and buffers were given back.
    play_wav_entry(0);
  });
  return 0;
}
