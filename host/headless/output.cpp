/*
 * Prints the emulated screen, its attributes and the speaker's tones as plain text. PrintScreen
 * and PrintAttrs read the displayed page's video memory anew on each call and change nothing,
 * while PrintSounds also trims the caller's list of changes, so it reports a tone once.
 */
#include "host/headless/output.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "host/common/cp437.h"
#include "pc/video.h"

namespace host::headless {
namespace {

// PrintScreen writes both codes as spaces, so that no NUL or no-break space reaches the output.
constexpr std::uint8_t kNul = 0x00;
constexpr std::uint8_t kNbsp = 0xFF;

std::span<const pc::Byte> Cells() { return pc::ReadVideoMemory(pc::DisplayedSegment()); }

}  // namespace

void PrintScreen(std::ostream& out) {
  int rows = pc::ScreenRows();
  pc::CursorState c = pc::Cursor();
  out << "--- screen " << pc::kColumns << 'x' << rows << " cursor " << c.row + 1 << ','
      << c.column + 1 << (pc::CursorShown() ? " shown" : " hidden") << '\n';
  auto cells = Cells();
  std::string line;
  for (int r = 0; r < rows; ++r) {
    line.clear();
    for (int col = 0; col < pc::kColumns; ++col) {
      pc::Byte ch = cells[pc::CellAt(col, r)];
      AppendUtf8(line, ch == kNul || ch == kNbsp ? U' ' : Cp437ToUnicode(ch));
    }
    out << line << '\n';
  }
}

void PrintAttrs(std::ostream& out) {
  int rows = pc::ScreenRows();
  out << "--- attrs " << pc::kColumns << 'x' << rows << '\n';
  auto cells = Cells();
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line;
  for (int r = 0; r < rows; ++r) {
    line.clear();
    for (int col = 0; col < pc::kColumns; ++col) {
      // The attribute byte follows the character byte in each cell.
      pc::Byte a = cells[pc::CellAt(col, r) + 1];
      // High digit first: attribute 0x1F prints as 1F.
      line += kHex[a >> 4];
      line += kHex[a & 0x0F];
    }
    out << line << '\n';
  }
}

void PrintSounds(std::ostream& out, std::vector<SpeakerChange>& changes) {
  out << "--- sounds\n";
  std::size_t i = 0;
  for (; i + 1 < changes.size(); ++i) {
    const auto& on = changes[i];
    if (on.hz == 0) continue;
    // A tone lasts until the next change, to silence or to another pitch. Adding 500 rounds to the
    // nearest millisecond: 54925 microseconds print as 55.
    std::int64_t us = changes[i + 1].micros - on.micros;
    out << "tone " << on.hz << ' ' << (us + 500) / 1000 << '\n';
  }
  // Keep the last change when it still sounds.
  if (!changes.empty() && changes.back().hz != 0) {
    changes.erase(changes.begin(), changes.end() - 1);
  } else {
    changes.clear();
  }
}

}  // namespace host::headless
