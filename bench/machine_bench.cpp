// The cost of the machine's bus: a port access and a shared-memory read when nothing
// is pending, beside a plain memory read measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/machine.h"
#include "platform/memory.h"

namespace {

// The copy loops' progress line after every 4096-byte block, through the console, beside
// the same text formatted by the C library and copied into the cells of one row.
void BM_ProgressLine(benchmark::State& state) {
  Machine m;
  MachineScope s(m);
  window(2, 17, 79, 24);
  int32_t done = 0;
  for (auto _ : state) {
    gotoxy(1, 3);
    clreol();
    cprintf("  %1.0f bytes of %1.0f copied", double(done), double(314572800));
    done += 4096;
  }
}
BENCHMARK(BM_ProgressLine);

void BM_ProgressLineBaseline(benchmark::State& state) {
  Machine m;
  uint8_t* row = m.memory().at(0xB8000 + 18 * 160 + 2);
  int32_t done = 0;
  char text[80];
  for (auto _ : state) {
    const int n = std::snprintf(text, sizeof text, "  %1.0f bytes of %1.0f copied", double(done), double(314572800));
    for (int i = 0; i < 78; ++i) {
      row[2 * i] = uint8_t(i < n ? text[i] : ' ');
      row[2 * i + 1] = 0x1F;
    }
    benchmark::DoNotOptimize(row);
    done += 4096;
  }
}
BENCHMARK(BM_ProgressLineBaseline);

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

// A fresh machine per fuzz input or test case: constructed, its text screen and a mode-13h
// frame written, destroyed. Beside it the way it took its memory before, fresh zeroed
// pages from the allocator for the memory and the port table, touched alike.
void BM_FreshMachine(benchmark::State& state) {
  for (auto _ : state) {
    Machine m;
    std::memset(m.memory().at(0xB8000), 0x07, 4000);
    std::memset(m.memory().at(0xA0000), 1, 64000);
    benchmark::DoNotOptimize(m.memory().at(0));
  }
}
BENCHMARK(BM_FreshMachine)->Unit(benchmark::kMicrosecond);

void BM_FreshPagesBaseline(benchmark::State& state) {
  for (auto _ : state) {
    auto* memory = static_cast<uint8_t*>(std::calloc(ConventionalMemory::SIZE, 1));
    auto* ports = static_cast<void**>(std::calloc(0x10000, sizeof(void*)));
    std::memset(memory + 0xB8000, 0x07, 4000);
    std::memset(memory + 0xA0000, 1, 64000);
    for (uint32_t p : {0x20u, 0x21u, 0x3C8u, 0x3C9u, 0x3DAu, 0x60u, 0x61u, 0x220u}) ports[p] = memory;
    benchmark::DoNotOptimize(memory);
    benchmark::DoNotOptimize(ports);
    std::free(ports);
    std::free(memory);
  }
}
BENCHMARK(BM_FreshPagesBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
