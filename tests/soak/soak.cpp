// A long run of random keys, held Shift combinations and waits through the
// scoreboard program under the headless driver, in chunks: each chunk is a
// generated script, run by one program run in the same folder (the option
// file carries over). Weighted towards the keys the screens answer.
//
// Checked on the way: each time the program waits for a key at the main
// menu, only the main menu's window is open above the base and the option
// file is a whole 256-byte record; after each chunk the program ended or
// stopped as the driver says (it did not crash, and every wait returned:
// a watchdog ends the soak when a chunk takes too long).
//
//   soak EVENTS SEED [FOLDER]   (FOLDER: where the run's files live,
//                                default a fresh one that is removed)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/program.h"
#include "host/frontend.h"
#include "host/headless/headless.h"
#include "pc/host.h"
#include "pc/types.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;
namespace hl = host::headless;

constexpr int kEventsPerChunk = 120;
constexpr unsigned kChunkSeconds = 120;  // real time a chunk may take

struct Weighted {
  std::string_view line;
  int weight;
};

// Keys the screens answer, heavier; the rest of the keyboard lighter.
constexpr Weighted kKeys[] = {
    {"key s", 30},     {"key c", 18},       {"key h", 14},     {"key a", 10},
    {"key Enter", 30}, {"key Esc", 9},      {"key Space", 20}, {"key Alt-X", 12},
    {"key Up", 14},    {"key Down", 14},    {"key Left", 6},   {"key Right", 6},
    {"key Tab", 8},    {"key ShiftTab", 4}, {"key PgUp", 5},   {"key PgDn", 5},
    {"key Home", 4},   {"key End", 4},      {"key F1", 10},    {"key F2", 4},
    {"key F10", 3},    {"key Ins", 4},      {"key Del", 4},    {"key Backspace", 6},
    {"key 1", 4},      {"key 5", 4},        {"key 9", 3},      {"key 0", 3},
    {"key y", 3},      {"key n", 3},        {"key O", 3},      {"key t", 3},
    {"key r", 3},      {"key p", 3},        {"key b", 3},      {"key Ctrl-A", 2},
    {"key Alt-A", 2},  {"key -", 2},        {"key +", 2},      {"type Tigers", 3},
};
constexpr std::string_view kHeld[] = {"lshift", "rshift", "ctrl", "alt"};

template <std::size_t N>
std::string_view Pick(const Weighted (&table)[N], std::mt19937_64& random) {
  int total = 0;
  for (const auto& w : table) total += w.weight;
  int n = std::uniform_int_distribution<int>(0, total - 1)(random);
  for (const auto& w : table) {
    if (n < w.weight) return w.line;
    n -= w.weight;
  }
  return table[0].line;
}

// One chunk: the splash waited out, then random events.
std::string Chunk(std::mt19937_64& random, int events) {
  std::ostringstream s;
  s << "wait 7\n";
  std::uniform_int_distribution<int> percent(0, 99);
  for (int i = 0; i < events; ++i) {
    const int kind = percent(random);
    if (kind < 60) {
      s << Pick(kKeys, random) << "\n";
      if (percent(random) < 35) s << "settle\n";
    } else if (kind < 78) {
      // A held combination: one or two keys, for a while, then let go.
      std::string keys(kHeld[random() % 4]);
      if (percent(random) < 30) {
        keys += ' ';
        keys += kHeld[random() % 4];
      }
      const int ms = std::uniform_int_distribution<int>(20, 1800)(random);
      s << "hold " << keys << "\nwait " << ms / 1000 << "." << (ms % 1000) / 10 << "\n";
      if (percent(random) < 30) s << Pick(kKeys, random) << "\n";
      s << "release " << keys << "\n";
    } else if (kind < 93) {
      const int ms = std::uniform_int_distribution<int>(10, 4000)(random);
      s << "wait " << ms / 1000 << "." << (ms % 1000) / 10 << "\n";
    } else {
      s << "settle\n";
    }
  }
  s << "settle\n";
  return s.str();
}

struct Stats {
  long events = 0, chunks = 0, runs = 0, exits = 0, menuChecks = 0, waits = 0;
};

std::string currentScript;
void Fail(const std::string& why) {
  std::cerr << "soak: " << why << "\n";
  std::ofstream("soak-failure.script") << currentScript;
  std::cerr << "soak: the chunk's script is in soak-failure.script\n";
  std::exit(1);
}

bool OptionFileWhole() {
  std::error_code ec;
  return fs::file_size(app::OptionName(), ec) == app::kOptionRecordSize && !ec;
}

bool AtMainMenu() {
  const ui::WindowSlot& slot = ui::CurrentSlot();
  return slot.Kind == ui::WindowKind::kSaved && slot.ItemCount == 4 &&
         slot.ItemTexts[0].find("Scoreboard") != std::string::npos &&
         slot.ItemTexts[1].find("Configuration") != std::string::npos;
}

// Forwards to the driver; looks at the program each time it waits for input.
struct Watcher final : pc::Host {
  pc::Host* driver = nullptr;
  Stats* stats = nullptr;
  int mainSlot = -1;  // the main menu's slot, as first seen

  void Check() {
    if (!AtMainMenu()) return;
    ++stats->menuChecks;
    if (mainSlot < 0) mainSlot = ui::windowState.CurrentWindow;
    if (ui::windowState.CurrentWindow != mainSlot) {
      Fail("the main menu is in window " + std::to_string(ui::windowState.CurrentWindow) +
           ", not " + std::to_string(mainSlot));
    }
    for (int n = mainSlot + 1; n <= ui::kLastWindow; ++n) {
      if (ui::windowState.WindowTable[n].Kind != ui::WindowKind::kFree) {
        Fail("window " + std::to_string(n) + " is still open at the main menu");
      }
    }
    if (!OptionFileWhole()) Fail("the option file is not a 256-byte file");
  }
  std::int64_t NowMicros() override { return driver->NowMicros(); }
  void WaitUntil(std::int64_t deadline, bool wakeOnInput) override {
    if (wakeOnInput) Check();
    driver->WaitUntil(deadline, wakeOnInput);
    ++stats->waits;
  }
  void Pump() override { driver->Pump(); }
  void Speaker(std::int64_t at, unsigned hz) override { driver->Speaker(at, hz); }
  void LineOutput(std::string_view text) override { driver->LineOutput(text); }
};

constexpr int kAdapterKinds = 8;
constexpr int kExtendedLinesPercent = 15;

// Each chunk on a display adapter of its own, now and then with the "A"
// parameter for 43/50 lines.
struct Machine {
  host::FrontEndOptions options;
  std::vector<std::string> params;
};
Machine PickMachine(std::mt19937_64& random) {
  Machine m;
  m.options.adapter = static_cast<pc::Adapter>(1 + random() % kAdapterKinds);
  if (static_cast<int>(random() % 100) < kExtendedLinesPercent) m.params.push_back("A");
  return m;
}

void RunChunk(const std::string& script, const Machine& machine, Stats& stats, Watcher& watcher) {
  currentScript = script;
  auto entry = [&watcher] {
    watcher.driver = &pc::CurrentHost();
    struct Install {
      pc::Host* driver;
      explicit Install(pc::Host* w, pc::Host* d) : driver(d) { pc::SetHost(w); }
      ~Install() { pc::SetHost(driver); }
    } install(&watcher, watcher.driver);
    app::RunQvane();
  };
  hl::HeadlessOptions headless;
  headless.scriptText = script;
  std::ostringstream out, err;
  alarm(kChunkSeconds);
  const int status = hl::RunHeadless(entry, machine.params, machine.options, headless, out, err);
  alarm(0);
  const std::string text = out.str();
  const bool exited = text.find("--- exit ") != std::string::npos;
  const bool stopped = text.find("--- stopped") != std::string::npos;
  if (status != 0 || (!exited && !stopped)) {
    Fail("the program ended with status " + std::to_string(status) + "\n" + err.str() +
         text.substr(text.size() > 2000 ? text.size() - 2000 : 0));
  }
  if (!OptionFileWhole()) Fail("the option file is not a 256-byte file after the chunk");
  ++stats.runs;
  if (exited) ++stats.exits;
}

void OnAlarm(int) {
  static constexpr char kHang[] = "soak: a chunk did not finish: the program hangs\n";
  [[maybe_unused]] auto n = write(STDERR_FILENO, kHang, sizeof kHang - 1);
  std::ofstream("soak-failure.script") << currentScript;
  _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: soak EVENTS SEED [FOLDER]\n";
    return 2;
  }
  const long events = std::atol(argv[1]);
  const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
  fs::path folder;
  bool own = argc < 4;
  if (own) {
    std::string pattern = (fs::temp_directory_path() / "qvsoak-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    folder = pattern;
  } else {
    folder = argv[3];
    fs::create_directories(folder);
  }
  const fs::path source = fs::path(QV_DEFAULT_OPTIONS);
  fs::current_path(folder);
  fs::copy_file(source, app::OptionName(), fs::copy_options::overwrite_existing);
  std::signal(SIGALRM, OnAlarm);

  std::mt19937_64 random(seed);
  Stats stats;
  Watcher watcher;
  watcher.stats = &stats;
  const auto start = std::chrono::steady_clock::now();
  while (stats.events < events) {
    const int n = static_cast<int>(std::min<long>(kEventsPerChunk, events - stats.events));
    const Machine machine = PickMachine(random);
    RunChunk(Chunk(random, n), machine, stats, watcher);
    stats.events += n;
    ++stats.chunks;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (own) {
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
  }
  std::cout << "soak: " << stats.events << " events in " << stats.chunks << " chunks, "
            << stats.runs << " runs (" << stats.exits << " ended by the program), "
            << stats.menuChecks << " main-menu checks, " << stats.waits << " waits returned, "
            << seconds << " s\n";
  if (stats.menuChecks == 0) {
    std::cerr << "soak: the main menu was never reached\n";
    return 1;
  }
  return 0;
}
