// The scoreboard clock: a whole count-up in emulated time, one pass of the
// running clock's inner loop, and one digit change.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <unistd.h>

#include "app/clock.h"
#include "app/digits.h"
#include "app/keyloop.h"
#include "app/options.h"
#include "app/palette.h"
#include "app/program.h"
#include "app/scoreboard.h"
#include "app/scoreboard_page.h"
#include "host/headless/headless.h"
#include "pc/board.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

// A folder holding an option file (sound on, tenths on unless asked,
// counting up), the current directory while the program runs under the
// script.
struct BenchFolder {
  fs::path dir = fs::temp_directory_path() / ("qv-bench-scoreboard-" + std::to_string(::getpid()));
  fs::path old = fs::current_path();
  std::string script;

  explicit BenchFolder(std::string text, bool tenths = true) : script(std::move(text)) {
    fs::create_directories(dir);
    std::array<char, app::kOptionRecordSize> rec{};
    rec[app::kOptionBitsOffset] =
        static_cast<char>((1 << app::kOptSound) | (tenths ? 1 << app::kOptTenths : 0));
    rec[app::kSensitivityOffset] = 3;
    rec[app::kPaletteOffset] = 1;
    std::ofstream(dir / "Tovik.OPT", std::ios::binary).write(rec.data(), rec.size());
    fs::current_path(dir);
  }
  ~BenchFolder() {
    fs::current_path(old);
    fs::remove_all(dir);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  int Run(pc::ProgramEntry entry) {
    host::headless::HeadlessOptions opts;
    opts.scriptText = script;
    std::ostringstream out, err;
    return host::headless::RunHeadless(entry, {}, {}, opts, out, err);
  }
};

void StartUp() {
  ui::InitStrings();
  ui::InitScreen();
  ui::InitWindows();
  app::ApplyOptions();
  app::SetScoreboardColors();
}

void Scoreboard() {
  StartUp();
  app::RunScoreboard();
}

// The whole count from 00:00.0 to 99:59.9: 6000 emulated seconds, then the
// script ends during the buzzer.
void BM_FullCountUp(benchmark::State& state) {
  BenchFolder folder("wait 1\nkey +\nwait 6001\n");
  for (auto _ : state) folder.Run(&Scoreboard);
  state.counters["clock_at_max"] = app::ClockAtMax() ? 1 : 0;
}
BENCHMARK(BM_FullCountUp)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same count with a listener on the board channel, as with a broadcast
// service or the board window: the board is built for it as it changes.
// Argument: the tenths shown (1) or hidden (0).
void BM_FullCountUpHeard(benchmark::State& state) {
  BenchFolder folder("wait 1\nkey +\nwait 6001\n", state.range(0) != 0);
  std::int64_t boards = 0;
  int hook = pc::board::Listen([&boards](const pc::board::Board&) { ++boards; }, nullptr);
  for (auto _ : state) folder.Run(&Scoreboard);
  pc::board::Unlisten(hook);
  state.counters["boards"] =
      benchmark::Counter(static_cast<double>(boards), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullCountUpHeard)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

benchmark::State* current = nullptr;

// The benchmark loop runs inside the emulated program, on the drawn page.
void MeasureInProgram(void (*pass)()) {
  StartUp();
  app::DrawScoreboard(false);
  app::clockState.ClockRunning = true;
  app::RememberDrawnDigits();
  for (auto _ : *current) pass();
  pc::Halt(0);
}

// One pass of the running clock's inner loop in which the tenth figure does
// not change: the keyboard poll (idle until the next tick), two reads of the
// DOS time, the comparison and the shift scoring step.
void InnerLoopPass() {
  static std::int16_t lastTenth = 0;
  static bool stop = false;
  if (ui::PollKeyboard()) return;
  app::ReadClock();
  lastTenth = app::DosTenth();
  app::TickUp(lastTenth, stop);
  benchmark::DoNotOptimize(stop);
}

void BM_RunningClockPassWithoutChange(benchmark::State& state) {
  BenchFolder folder("wait 5000000\n");
  current = &state;
  folder.Run([] { MeasureInProgram(&InnerLoopPass); });
}
BENCHMARK(BM_RunningClockPassWithoutChange);

// One digit change: a tenth that rolls a second over, redrawing the tenths
// and the seconds-units place.
void DigitChange() {
  static std::int16_t lastTenth = -1;
  static bool stop = false;
  app::clockState.Tenths = app::kMaxDigit;
  app::clockState.SecondUnits =
      static_cast<std::int16_t>((app::clockState.SecondUnits + 1) % app::kMaxDigit);
  lastTenth = -1;
  app::TickUp(lastTenth, stop);
  benchmark::DoNotOptimize(stop);
}

void BM_DigitChange(benchmark::State& state) {
  BenchFolder folder("wait 5000000\n");
  current = &state;
  folder.Run([] { MeasureInProgram(&DigitChange); });
}
BENCHMARK(BM_DigitChange);

}  // namespace
