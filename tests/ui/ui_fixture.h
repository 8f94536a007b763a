// Shared by the window, menu and message tests: a host for direct calls,
// the keys they press, views of video memory and a fixture that starts
// each test on a fresh PC.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/video.h"
#include "tests/support/test_host.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace uitest {

using qvtest::HostScope;
using qvtest::TestHost;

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

// Fills 80 x 50 cells with distinct characters and color attributes whose
// foregrounds cover both halves, so that shadows and restores show.
inline void FillPattern(pc::Word segment = pc::kColorSegment) {
  auto mem = pc::VideoMemory(segment);
  for (std::size_t cell = 0; cell < 80 * 50; ++cell) {
    mem[cell * 2] = static_cast<pc::Byte>('A' + cell % 26);
    mem[cell * 2 + 1] = static_cast<pc::Byte>(0x10 + (cell * 7) % 0x70);
  }
}

// A fresh PC whose window stack stands over a screen of distinct cells.
class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { Boot(pc::Adapter::kVgaColor); }
  static void Boot(pc::Adapter adapter) {
    pc::PowerOn({adapter});
    pc::RunProgram(+[] {}, {});
    ui::DetectDisplay();
    FillPattern(ui::screenState.VideoSegment);
    ui::InitWindows();
  }
  HostScope scope;
};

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
