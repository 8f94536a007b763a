// A host for tests that call modules directly, without the script driver:
// emulated time that jumps to each deadline, recorded console output and
// speaker changes, and hooks run where the program waits.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "pc/clock.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/program.h"

namespace qvtest {

struct TestHost final : pc::Host {
  struct Change {
    std::int64_t at;
    unsigned hz;
  };
  std::int64_t now = pc::TickStartMicros(pc::FirstTickAtOrAfter({12, 0, 0, 0}));
  std::string output;           // all console text
  std::vector<Change> speaker;  // every speaker change, in order
  std::vector<unsigned> tones;  // frequencies switched on, in order
  // Runs when a key is needed and none is queued; it may queue one. With
  // none queued afterwards the program is stopped.
  std::function<void()> onBlock;
  // Runs at each wait that an input event may end (idle polls).
  std::function<void()> onIdle;

  std::int64_t NowMicros() override { return now; }
  void WaitUntil(std::int64_t deadline, bool wakeOnInput) override {
    if (wakeOnInput && pc::QueuedKeys() > 0) return;
    if (deadline == std::numeric_limits<std::int64_t>::max()) {
      if (onBlock) onBlock();
      if (pc::QueuedKeys() > 0) return;
      throw pc::StopSignal{};
    }
    if (wakeOnInput && onIdle) onIdle();
    if (deadline > now) now = deadline;
  }
  void Pump() override {}
  void Speaker(std::int64_t at, unsigned hz) override {
    speaker.push_back({at, hz});
    if (hz > 0) tones.push_back(hz);
  }
  void LineOutput(std::string_view text) override { output += text; }
};

// Installs a TestHost for the lifetime of the object.
struct HostScope {
  TestHost host;
  HostScope() { pc::SetHost(&host); }
  ~HostScope() { pc::SetHost(nullptr); }
  HostScope(const HostScope&) = delete;
  HostScope& operator=(const HostScope&) = delete;
};

}  // namespace qvtest
