// Emulated seconds the headless driver runs per wall second for a program
// that idles polling the keyboard and watching the clock.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "host/headless/headless.h"
#include "pc/clock.h"
#include "pc/keyboard.h"

namespace {

void IdlePoller() {
  for (;;) {
    pc::Regs r;
    r.ah = pc::bios::kCheckKey;
    pc::Int16(r);
    pc::GetTime();
  }
}

void BM_HeadlessIdleEmulatedSeconds(benchmark::State& state) {
  constexpr int kSeconds = 36000;
  host::headless::HeadlessOptions opts;
  opts.scriptText = "wait " + std::to_string(kSeconds) + "\n";
  for (auto _ : state) {
    std::ostringstream out, err;
    host::headless::RunHeadless(&IdlePoller, {}, {}, opts, out, err);
  }
  state.counters["emulated_s_per_wall_s"] =
      benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HeadlessIdleEmulatedSeconds)->Unit(benchmark::kMillisecond);

}  // namespace
