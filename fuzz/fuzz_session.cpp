// The whole program: zeb_main on the input's pack, typed at by the input's key program
// (fuzz/session_keys.h), so that the operations behind the browser's keys run on it as
// a user reaches them: extraction (one entry, PCX, all of them), import, removal,
// rename, rebuild, the viewers, the information and help screens, and the start-up's
// dialogs (a pack to create, the sound card).
//
// Each input runs in a fresh folder two levels below the process's scratch folder, so
// that ".." as a base directory stays inside it; the folder is emptied after the run.
// It holds the pack (fuzz.pak), a small file and an empty one to import, a directory
// sub, and a small logo in needed\ (the pcx target has the real one; decoding its
// 64,000 pixels took half of each run). The other support files come from the build's
// archive in the scratch folder, where ZEB finds it as installed beside its program.
// Machine time is virtual: a run takes no real time.
// With ZEB_FUZZ_SHOW set, each input's start-up and key script go to stderr, to be
// replayed by the real zeb (`--display=headless --keys=FILE`).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pack/pack_state.h"
#include "browser/zeb_main.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/session_keys.h"
#include "platform/frontends/headless.h"
#include "sound/sound_config.h"
#include "support/resource_pack.h"
#include "viewers/pcx.h"

namespace {

namespace fs = std::filesystem;

// The headless front end typing the script; a program that keeps polling once it is
// used up ends after a short grace, as with the other targets' keys.
class SessionKeys : public HeadlessFrontEnd {
 public:
  explicit SessionKeys(std::vector<ScriptItem> script) : HeadlessFrontEnd(std::move(script), ".", false) {}
  long long exhausted_grace_ms() const override { return 100; }
};

// The scratch folder, with the build's support archive in it, made once.
const std::string& scratch_folder() {
  static std::string folder;
  if (folder.empty()) {
    // In memory where the host has it: runs create, commit and delete many files.
    fuzz_enter_scratch_folder(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    folder = fs::current_path().string();
    fs::copy_file(ZEB_FUZZ_TPK, folder + "/zeb.tpk", fs::copy_options::overwrite_existing);
    // Gone at a normal end; a crash leaves the run's files for a look.
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    });
  }
  return folder;
}

// A 32 x 16 picture of stripes and a grey palette.
const std::string& small_logo() {
  static std::string pcx;
  if (pcx.empty()) {
    constexpr uint16_t W = 32, H = 16;
    const PcxHeader header = make_pcx_header(W, H);
    pcx.assign(reinterpret_cast<const char*>(&header), sizeof header);
    for (uint16_t y = 0; y < H; ++y) {
      uint8_t row[W], out[2 * W];
      for (uint16_t x = 0; x < W; ++x) row[x] = uint8_t((x / 4 + y) * 16);
      pcx.append(reinterpret_cast<const char*>(out), encode_pcx_row(row, W, out));
    }
    pcx += char(PCX_PALETTE_MARKER);
    for (int i = 0; i < 768; ++i) pcx += char(i / 3);
  }
  return pcx;
}

std::string dos_path(const std::string& host) {
  std::string dos = "C:" + host;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& scratch = scratch_folder();
  // Flags, the key program and the pack; a short input leaves the later parts empty.
  const uint8_t flags = size > 0 ? data[0] : 0;
  const size_t program_at = std::min<size_t>(2, size);
  const size_t program_length = std::min<size_t>(size > 1 ? data[1] : 0, size - program_at);
  const size_t pack_at = program_at + program_length;
  const size_t pack_length = std::min(size - pack_at, SESSION_MAX_PACK);
  const std::string script = session_script(data + program_at, std::min(program_length, SESSION_MAX_KEYS));

  const std::string work = scratch + "/s/run";
  fs::create_directories(work + "/sub");
  if (::chdir(work.c_str()) != 0) std::abort();
  fuzz_write_file("fuzz.pak", data + pack_at, pack_length);
  if (flags & SESSION_READ_ONLY) ::chmod("fuzz.pak", 0444);
  static const char text[] = "A file to import.\r\n";
  fuzz_write_file("in.txt", reinterpret_cast<const uint8_t*>(text), sizeof text - 1);
  fuzz_write_file("empty", nullptr, 0);
  fs::create_directory("needed");
  fuzz_write_file("needed/zeblogo.pcx", reinterpret_cast<const uint8_t*>(small_logo().data()), small_logo().size());
  const char* pack_name = flags & SESSION_MISSING ? "new.pak" : "fuzz.pak";
  const bool show = std::getenv("ZEB_FUZZ_SHOW") != nullptr;
  if (show)
    std::fprintf(stderr, "zeb %s%s%s%s\nkeys: %s\n", flags & SESSION_READ_ONLY ? "(read-only) " : "",
                 flags & SESSION_NO_BLASTER ? "(no BLASTER) " : "", flags & SESSION_NO_CARD ? "(no card) " : "",
                 pack_name, script.c_str());

  std::vector<ScriptItem> items;
  std::string error;
  if (!parse_key_script(script, items, error)) {
    std::fprintf(stderr, "fuzz_session: the decoded key script is refused: %s\n", error.c_str());
    std::abort();
  }
  MachineConfig config;
  if (flags & SESSION_NO_CARD) config.sound_card = false;
  // Without a card the machine sets no BLASTER of its own; the card's usual one is set
  // unless that flag asks for none too, so that the failed reset is reached.
  if (flags & SESSION_NO_BLASTER) config.blaster = "";
  else if (flags & SESSION_NO_CARD) config.blaster = "A220 I5 D1 T3";

  // Outlives the machine, which may still point at it when the run ends by an exit.
  SessionKeys keys(std::move(items));
  fuzz_on_machine(
      [&](Machine& machine) {
        reset_pack_state();
        reset_resource_pack();
        reset_sound_config();
        machine.set_front_end(&keys);
        keys.start(machine);
        std::string program = dos_path(scratch + "/zeb");
        std::string pack = pack_name;
        char* argv[] = {program.data(), pack.data(), nullptr};
        try {
          const int status = zeb_main(2, argv);
          if (show) std::fprintf(stderr, "ended: status %d%s\n", status, keys.input_exhausted() ? "" : ", keys left over");
        } catch (const MachineExit& e) {
          if (show) std::fprintf(stderr, "ended: status %d %s\n", e.status, e.reason.c_str());
          throw;
        }
      },
      std::move(config));

  if (::chdir(scratch.c_str()) != 0) std::abort();
  fs::remove_all(scratch + "/s");
  return 0;
}
