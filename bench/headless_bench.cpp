// Emulated seconds the headless driver runs per wall second for a program
// that idles polling the keyboard and watching the clock.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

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
  auto path = std::filesystem::temp_directory_path() /
              ("qv-bench-idle-" + std::to_string(::getpid()) + ".script");
  std::ofstream(path) << "wait " << kSeconds << "\n";
  host::headless::HeadlessOptions opts;
  opts.script = path.string();
  for (auto _ : state) {
    std::ostringstream out, err;
    host::headless::RunHeadless(&IdlePoller, {}, {}, opts, out, err);
  }
  state.counters["emulated_s_per_wall_s"] =
      benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove(path);
}
BENCHMARK(BM_HeadlessIdleEmulatedSeconds)->Unit(benchmark::kMillisecond);

}  // namespace
