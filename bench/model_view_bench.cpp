// The model view's two paths that a key starts, beside a plain 64,000-byte copy
// measured in the same run: a turn (render into the back buffer and the copy to video
// memory) and a frame change (the frame load from the pack, then the same). Real
// models come from the realdata folder and are skipped without it; the project's own
// globe always runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pack/pack_state.h"
#include "platform/machine.h"
#include "support/primitives.h"
#include "tools/model_writer.h"
#include "viewers/model_view.h"

namespace {

constexpr uint8_t RIGHT = 0x4D, KEYPAD_PLUS = 0x4E, KEYPAD_MINUS = 0x4A;

std::string realdata_model(const char* name) {
  std::ifstream in(std::string(ZEB_REALDATA_DIR) + "/librequake/lq1/progs/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string globe_model() {
  model_writer::Model m;
  model_writer::make_shape("globe", m);
  const std::vector<uint8_t> bytes = model_writer::encode(m);
  return std::string(bytes.begin(), bytes.end());
}

// A temporary directory, the current one from before the machine is made.
struct TempCwd {
  TempCwd() {
    char pattern[] = "/tmp/zeb-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  ~TempCwd() {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
  std::string dir;
  std::filesystem::path old;
};

// A one-entry pack holding `model`, open in a fresh machine, with the model view
// started on it in mode 13h.
struct ModelFixture {
  explicit ModelFixture(const std::string& model) {
    std::string pack = "PACK";
    auto put = [&](int32_t v) { pack.append(reinterpret_cast<const char*>(&v), 4); };
    put(int32_t(12 + model.size()));
    put(64);
    pack += model;
    char name[56] = "progs/model.mdl";
    pack.append(name, sizeof name);
    put(12);
    put(int32_t(model.size()));
    std::ofstream(cwd.dir + "/bench.pak", std::ios::binary) << pack;
  }
  ~ModelFixture() {
    close_model_view();
    if (pack_state.handle > 0) dos_close(pack_state.handle);
  }
  bool start() {
    reset_pack_state();
    open_pack("bench.pak");
    load_pack_directory();
    MdlHeader header{};
    dos_lseek(pack_state.handle, pack_state.entries[0].file_pos, DOS_SEEK_SET);
    dos_read(pack_state.handle, &header, MDL_HEADER_READ);
    if (check_model(0, header).fault != MDL_FINE || !open_model_view(0, header)) return false;
    set_mode_13h();
    load_model_frame();
    return true;
  }
  TempCwd cwd;
  Machine m;
  MachineScope scope{m};
};

void BM_ModelView_CopyBaseline(benchmark::State& state) {
  std::vector<uint8_t> src(64000, 7), dst(64000);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), 64000);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
    ++src[0];
  }
}
BENCHMARK(BM_ModelView_CopyBaseline);

void turn(benchmark::State& state, const std::string& model) {
  if (model.empty()) {
    state.SkipWithError("realdata model not found");
    return;
  }
  ModelFixture f(model);
  if (!f.start()) {
    state.SkipWithError("the model view did not start");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(model_view_key(RIGHT));
  state.counters["triangles"] = double(model_view.header.num_tris);
}

void frame_change(benchmark::State& state, const std::string& model) {
  if (model.empty()) {
    state.SkipWithError("realdata model not found");
    return;
  }
  ModelFixture f(model);
  if (!f.start() || model_view.header.num_frames < 2) {
    state.SkipWithError("the model view did not start, or the model has one frame");
    return;
  }
  bool forward = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(model_view_key(forward ? KEYPAD_PLUS : KEYPAD_MINUS));
    forward = !forward;
  }
}

void BM_ModelView_TurnPlayer(benchmark::State& state) { turn(state, realdata_model("player.mdl")); }
BENCHMARK(BM_ModelView_TurnPlayer);
void BM_ModelView_FrameChangePlayer(benchmark::State& state) { frame_change(state, realdata_model("player.mdl")); }
BENCHMARK(BM_ModelView_FrameChangePlayer);
void BM_ModelView_TurnGlobe(benchmark::State& state) { turn(state, globe_model()); }
BENCHMARK(BM_ModelView_TurnGlobe);
void BM_ModelView_FrameChangeGlobe(benchmark::State& state) { frame_change(state, globe_model()); }
BENCHMARK(BM_ModelView_FrameChangeGlobe);

}  // namespace
