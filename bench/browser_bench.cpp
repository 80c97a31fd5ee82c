// A key in the browser on a 500-entry pack: the list repainted (its retrace wait takes
// no time on the virtual clock) and the terminal front end writing the changed cells,
// beside a plain copy of the 4,000-byte screen measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "browser/browse.h"
#include "pack/pack_state.h"
#include "platform/frontends/terminal.h"
#include "platform/machine.h"
#include "support/primitives.h"

namespace {

void fill_pack() {
  reset_pack_state();
  pack_state.count = MAX_ENTRIES;
  for (int i = 0; i < MAX_ENTRIES; ++i) {
    std::snprintf(pack_state.entries[i].name, sizeof pack_state.entries[i].name, "sound/misc/effect%03d.wav", i);
    pack_state.entries[i].file_len = 1000 + i;
    pack_state.types[i] = ET_WAV;
  }
}

void BM_ScreenCopyBaseline(benchmark::State& state) {
  static uint8_t a[4000], b[4000];
  for (auto _ : state) {
    std::memcpy(b, a, sizeof a);
    benchmark::DoNotOptimize(b);
    ++a[0];
  }
}
BENCHMARK(BM_ScreenCopyBaseline);

void BM_DrawListOf500(benchmark::State& state) {
  Machine m;
  MachineScope s(m);
  fill_pack();
  set_text_mode();
  uint16_t top = 0;
  for (auto _ : state) {
    draw_list(top, 4);
    top = uint16_t((top + 1) % (MAX_ENTRIES - 10));
  }
}
BENCHMARK(BM_DrawListOf500);

void BM_KeyToTerminal(benchmark::State& state) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(master);
  unlockpt(master);
  const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
  fcntl(master, F_SETFL, O_NONBLOCK);
  Machine m;
  MachineScope s(m);
  TerminalFrontEnd front(slave, slave);
  if (!front.start()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  fill_pack();
  set_text_mode();
  uint16_t top = 0;
  char sink[65536];
  uint64_t bytes = 0, steps = 0;
  for (auto _ : state) {
    draw_list(top, 4);
    top = uint16_t((top + 1) % (MAX_ENTRIES - 10));
    const uint64_t before = front.bytes_written();
    usleep(0);
    front.present(m);
    bytes += front.bytes_written() - before;
    ++steps;
    state.PauseTiming();
    while (::read(master, sink, sizeof sink) > 0) {
    }
    usleep(15000);  // the front end presents at most 70 times a second
    state.ResumeTiming();
  }
  state.counters["bytes_per_step"] = double(bytes) / double(steps ? steps : 1);
  front.finish(m, 0, "");
  ::close(slave);
  ::close(master);
}
BENCHMARK(BM_KeyToTerminal)->Iterations(50);

}  // namespace
