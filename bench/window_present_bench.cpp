// What presenting one changed frame costs in the window front end (text mode at 720x400,
// mode 13h through the palette), beside a copy of the same RGB bytes measured in the
// same run. With no display SDL's dummy video driver is used (software rendering, the
// slowest case). A frame at 70 per second has 14.3 ms; the goal is under 2 ms.
#ifdef ZEB_BENCH_WINDOW
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/frontends/window.h"
#include "platform/machine.h"
#include "support/primitives.h"

namespace {

using Clock = std::chrono::steady_clock;

void present_changed_frames(benchmark::State& state, bool graphics) {
  if (!std::getenv("DISPLAY")) ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  Machine m;
  MachineScope scope(m);
  WindowFrontEnd window("present benchmark");
  if (!window.start(m)) {
    state.SkipWithError("no window can be opened");
    return;
  }
  m.set_front_end(&window);
  if (graphics) {
    set_mode_13h();
    for (int i = 0; i < 64000; ++i) m.graphics_memory()[i] = uint8_t(i * 7);
  } else {
    set_text_mode();
    for (int i = 0; i < 2000; ++i) m.text_memory()[i * 2] = uint8_t('A' + i % 26);
  }
  auto last = Clock::now();
  for (auto _ : state) {
    // A change to show, and the 1/70 s since the last frame let pass outside the timing.
    uint8_t* cell = graphics ? m.graphics_memory() : m.text_memory();
    cell[0] ^= 1;
    std::this_thread::sleep_until(last + std::chrono::microseconds(14500));
    const uint64_t before = window.presents();
    const auto start = Clock::now();
    window.frame(m);
    const auto end = Clock::now();
    last = end;
    if (window.presents() != before + 1) {
      state.SkipWithError("the frame was not presented");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  m.set_front_end(nullptr);
}

void BM_PresentTextFrame(benchmark::State& state) { present_changed_frames(state, false); }
BENCHMARK(BM_PresentTextFrame)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

void BM_PresentGraphicsFrame(benchmark::State& state) { present_changed_frames(state, true); }
BENCHMARK(BM_PresentGraphicsFrame)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

// The baseline: copying the RGB bytes of a text frame (720x400x3) once.
void BM_CopyTextFrameRgb(benchmark::State& state) {
  std::vector<uint8_t> from(720 * 400 * 3, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyTextFrameRgb)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
