// A host for window, menu and message tests: emulated time that jumps to
// each deadline, recorded console output and speaker tones, and a hook run
// whenever the program blocks for a key that is not there.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/program.h"
#include "pc/video.h"

namespace uitest {

struct TestHost final : pc::Host {
  std::int64_t now = pc::TickStartMicros(pc::FirstTickAtOrAfter({12, 0, 0, 0}));
  std::string output;           // all console text
  std::vector<unsigned> tones;  // frequencies switched on, in order
  // Runs when a key is needed and none is queued; it may queue one. With
  // none queued afterwards the program is stopped.
  std::function<void()> onBlock;
  // Runs at each wait that an input event may end (idle polls).
  std::function<void()> onIdle;

  std::int64_t NowMicros() override { return now; }
  void WaitUntil(std::int64_t deadline, bool wakeOnInput) override {
    if (deadline == std::numeric_limits<std::int64_t>::max()) {
      if (onBlock && pc::QueuedKeys() == 0) onBlock();
      if (pc::QueuedKeys() > 0) return;
      throw pc::StopSignal{};
    }
    if (wakeOnInput && onIdle) onIdle();
    if (deadline > now) now = deadline;
  }
  void Pump() override {}
  void Speaker(std::int64_t, unsigned hz) override {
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

inline constexpr pc::KeyStroke kEnter{13, 28};
inline constexpr pc::KeyStroke kEsc{27, 1};
inline constexpr pc::KeyStroke kF1{0, 59};
inline constexpr pc::KeyStroke kHome{0, 71};
inline constexpr pc::KeyStroke kUp{0, 72};
inline constexpr pc::KeyStroke kPgUp{0, 73};
inline constexpr pc::KeyStroke kEnd{0, 79};
inline constexpr pc::KeyStroke kDown{0, 80};
inline constexpr pc::KeyStroke kPgDn{0, 81};
inline pc::KeyStroke Char(char c) { return {static_cast<pc::Byte>(c), 0}; }

// Video memory of a segment as a copy.
inline std::vector<pc::Byte> Snapshot(pc::Word segment = pc::kColorSegment) {
  auto mem = pc::VideoMemory(segment);
  return {mem.begin(), mem.end()};
}

// Fills 80 x 50 cells with distinct characters and colour attributes whose
// foregrounds cover both halves, so that shadows and restores show.
inline void FillPattern(pc::Word segment = pc::kColorSegment) {
  auto mem = pc::VideoMemory(segment);
  for (std::size_t cell = 0; cell < 80 * 50; ++cell) {
    mem[cell * 2] = static_cast<pc::Byte>('A' + cell % 26);
    mem[cell * 2 + 1] = static_cast<pc::Byte>(0x10 + (cell * 7) % 0x70);
  }
}

inline pc::Byte CharAt(const std::vector<pc::Byte>& m, int x, int y) {
  return m[static_cast<std::size_t>((y - 1) * 160 + (x - 1) * 2)];
}
inline pc::Byte AttrAt(const std::vector<pc::Byte>& m, int x, int y) {
  return m[static_cast<std::size_t>((y - 1) * 160 + (x - 1) * 2 + 1)];
}
inline std::string TextAt(const std::vector<pc::Byte>& m, int x, int y, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(CharAt(m, x + i, y));
  return s;
}

}  // namespace uitest
