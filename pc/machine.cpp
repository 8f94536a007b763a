#include "pc/machine.h"

#include <limits>

#include "pc/clock.h"
#include "pc/every_tick.h"
#include "pc/host.h"
#include "pc/internal.h"
#include "pc/keyboard.h"
#include "pc/program.h"

namespace pc {
namespace {

// Stands in when no front end is installed: emulated time that passes only
// when the program waits. A wait for input that can never come stops it.
struct FreeRunningHost final : Host {
  std::int64_t now = TickStartMicros(FirstTickAtOrAfter({12, 0, 0, 0}));
  std::int64_t NowMicros() override { return now; }
  void WaitUntil(std::int64_t deadline, bool wakeOnInput) override {
    if (deadline == std::numeric_limits<std::int64_t>::max()) {
      if (wakeOnInput && QueuedKeys() > 0) return;
      throw StopSignal{};
    }
    if (deadline > now) now = deadline;
  }
  void Pump() override {}
  void Speaker(std::int64_t, unsigned) override {}
};

FreeRunningHost& DefaultHost() {
  static FreeRunningHost host;
  return host;
}

// The machine's own state: kept from power-on to power-on, not per program.
struct MachineState {
  MachineConfig Config;
  // The front end installed, or none (then a free-running stand-in).
  Host* FrontEnd = nullptr;
  // Something but a time read or a screen write happened since it was taken.
  bool Activity = false;
};
MachineState machineState;

}  // namespace

QV_EVERY_TICK bool IsMonochrome(Adapter a) {
  return a == Adapter::kMda || a == Adapter::kEgaMono || a == Adapter::kVgaMono ||
         a == Adapter::kMcgaMono;
}

QV_EVERY_TICK Host& CurrentHost() {
  return machineState.FrontEnd ? *machineState.FrontEnd : DefaultHost();
}
void SetHost(Host* host) { machineState.FrontEnd = host; }

void PowerOn(const MachineConfig& c) {
  machineState.Config = c;
  PowerOnVideo();
  PowerOnKeyboard();
  PowerOnPrinter();
  PowerOnClock();
}

QV_EVERY_TICK const MachineConfig& Config() { return machineState.Config; }

void NoteActivity() { machineState.Activity = true; }
QV_EVERY_TICK bool TakeActivity() {
  bool was = machineState.Activity;
  machineState.Activity = false;
  return was;
}

}  // namespace pc
