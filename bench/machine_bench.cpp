// The cost of the machine's bus: a port access and a shared-memory read when nothing
// is pending, beside a plain memory read measured in the same run.
#include <benchmark/benchmark.h>

#include "platform/machine.h"

namespace {

void BM_PlainMemoryRead(benchmark::State& state) {
  Machine m;
  volatile uint8_t* p = m.memory().at(0x20000);
  for (auto _ : state) benchmark::DoNotOptimize(*p);
}
BENCHMARK(BM_PlainMemoryRead);

void BM_PortRead(benchmark::State& state) {
  Machine m;
  MachineScope s(m);
  for (auto _ : state) benchmark::DoNotOptimize(inp(0x21));
}
BENCHMARK(BM_PortRead);

void BM_PortWrite(benchmark::State& state) {
  Machine m;
  MachineScope s(m);
  uint8_t v = 0;
  for (auto _ : state) outp(0x3C9, v++);
}
BENCHMARK(BM_PortWrite);

void BM_SharedWordRead(benchmark::State& state) {
  Machine m;
  MachineScope s(m);
  static SharedWord flag;
  uint16_t v = 0;
  for (auto _ : state) {
    flag = v++;  // a write between reads: the program is not polling
    benchmark::DoNotOptimize(uint16_t(flag));
  }
}
BENCHMARK(BM_SharedWordRead);

}  // namespace
