// The logo's per-frame work and the PCX writer's row encoder, each beside a plain
// 64,000-byte copy measured in the same run: a frame at 70 per second has 14.3 ms.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/machine.h"
#include "viewers/pcx.h"
#include "viewers/wave.h"

namespace {

// The fixed seed gives each benchmark the same bytes, in runs as an encoder would meet them.
std::vector<uint8_t> picture() {
  std::vector<uint8_t> p(64000);
  uint32_t s = 1;
  for (size_t i = 0; i < p.size();) {
    s = s * 1664525u + 1013904223u;
    // The top four bits give a run of 1 to 16, the next eight its value: the first step makes s
    // 1015568748, so four bytes of 200.
    const size_t run = (s >> 28) + 1;
    for (size_t k = 0; k < run && i < p.size(); ++k) p[i++] = uint8_t(s >> 20);
  }
  return p;
}

void BM_CopyFrame_Memcpy(benchmark::State& state) {
  const std::vector<uint8_t> src = picture();
  std::vector<uint8_t> dst(64000);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), 64000);
    // Without these two calls the compiler could drop a copy whose result is not read.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_CopyFrame_Memcpy);

void BM_WaveBlit_FullFrame(benchmark::State& state) {
  Machine m;
  MachineScope scope(m);
  const FarPtr source = farmalloc(64000), destination = farmalloc(64000);
  const std::vector<uint8_t> p = picture();
  std::memcpy(far_bytes(source), p.data(), 64000);
  // Built before the loop, so the timing covers the blit alone.
  build_wave_tables();
  for (auto _ : state) {
    wave_blit(source, destination);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_WaveBlit_FullFrame);

void BM_EncodePcxRows_FullFrame(benchmark::State& state) {
  const std::vector<uint8_t> p = picture();
  // Twice the row's 320 pixels, for the PCX worst case of two bytes per pixel; each row overwrites
  // the last.
  std::vector<uint8_t> out(640);
  for (auto _ : state) {
    uint32_t total = 0;
    for (int y = 0; y < 200; ++y) total += encode_pcx_row(&p[size_t(y) * 320], 320, out.data());
    benchmark::DoNotOptimize(total);
  }
  // Counts pixels read, not bytes encoded, so the rate compares with the copy's.
  state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_EncodePcxRows_FullFrame);

}  // namespace
