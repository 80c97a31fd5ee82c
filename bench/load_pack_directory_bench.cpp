// Loading and classifying a full 500-entry directory, beside a plain read of the same
// 32,000 bytes through the machine's DOS layer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pack/pack_state.h"
#include "platform/machine.h"

namespace {

const char* const NAMES[] = {"sound/misc/menu%d.wav", "maps/e%dm1.bsp", "progs/ogre%d.mdl", "gfx/conback%d.lmp",
                             "quake%d.rc", "readme%d.txt"};

// A pack of 500 entries with the directory at the end, in a temporary directory that
// is the current one while the benchmark runs.
struct Fixture {
  Fixture() {
    char pattern[] = "/tmp/zeb-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::string file = "PACK";
    auto put = [&](int32_t v) { file.append(reinterpret_cast<const char*>(&v), 4); };
    put(12);
    put(MAX_ENTRIES * 64);
    for (int i = 0; i < MAX_ENTRIES; ++i) {
      char name[56] = {};
      std::snprintf(name, sizeof name, NAMES[i % 6], i);
      file.append(name, sizeof name);
      put(12);
      put(0);
    }
    std::ofstream(dir + "/bench.pak", std::ios::binary) << file;
  }
  ~Fixture() {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
  std::string dir;
  std::filesystem::path old;
};

void BM_LoadAndClassify500(benchmark::State& state) {
  Fixture fixture;
  Machine m;
  MachineScope scope(m);
  reset_pack_state();
  open_pack("bench.pak");
  for (auto _ : state) {
    load_pack_directory();
    classify_entries();
    benchmark::DoNotOptimize(pack_state.types[MAX_ENTRIES - 1]);
  }
  if (pack_state.count != MAX_ENTRIES || pack_state.types[0] != ET_WAV) state.SkipWithError("not loaded");
}
BENCHMARK(BM_LoadAndClassify500)->Unit(benchmark::kMicrosecond);

// Baseline: the same directory bytes in one read.
void BM_BaselineReadDirectory(benchmark::State& state) {
  Fixture fixture;
  Machine m;
  MachineScope scope(m);
  static uint8_t buffer[MAX_ENTRIES * 64];
  const int16_t handle = dos_open("bench.pak", DOS_READ_WRITE);
  for (auto _ : state) {
    dos_lseek(handle, 12, DOS_SEEK_SET);
    benchmark::DoNotOptimize(dos_read(handle, buffer, sizeof buffer));
  }
  dos_close(handle);
}
BENCHMARK(BM_BaselineReadDirectory)->Unit(benchmark::kMicrosecond);

// Classification alone, the part that is not file I/O.
void BM_Classify500(benchmark::State& state) {
  Fixture fixture;
  Machine m;
  MachineScope scope(m);
  reset_pack_state();
  open_pack("bench.pak");
  load_pack_directory();
  for (auto _ : state) {
    classify_entries();
    benchmark::DoNotOptimize(pack_state.types[MAX_ENTRIES - 1]);
  }
}
BENCHMARK(BM_Classify500)->Unit(benchmark::kMicrosecond);

}  // namespace
