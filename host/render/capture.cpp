#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "host/render/look.h"
#include "host/render/render.h"
#include "pc/machine.h"

namespace host::render {

namespace {

int DisplayedRows() { return std::clamp(pc::ScreenRows(), 1, kMaxScreenRows); }

// The displayed memory of that many rows.
std::span<const pc::Byte> DisplayedCells(int rows) {
  auto mem = pc::ReadVideoMemory(pc::DisplayedSegment());
  std::size_t bytes =
      std::min(mem.size(), static_cast<std::size_t>(rows) * pc::kColumns * kCellBytes);
  return mem.first(bytes);
}

}  // namespace

ScreenState CaptureScreen() {
  ScreenState s;
  s.adapter = pc::Config().adapter;
  s.rows = DisplayedRows();
  std::span<const pc::Byte> cells = DisplayedCells(s.rows);
  std::copy(cells.begin(), cells.end(), s.cells.begin());
  s.cursor = pc::Cursor();
  s.cursorShown = pc::CursorShown();
  return s;
}

bool HasBlinkingCells(const ScreenState& screen) {
  std::size_t bytes = std::min(screen.cells.size(),
                               static_cast<std::size_t>(screen.rows) * pc::kColumns * kCellBytes);
  // Eight bytes at a time, four cells, gathered into one: a blink bit of
  // any attribute shows in an odd byte of the gathered eight.
  constexpr std::size_t kChunk = sizeof(std::uint64_t);
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + kChunk <= bytes; i += kChunk) {
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, screen.cells.data() + i, kChunk);
    any |= chunk;
  }
  std::array<pc::Byte, kChunk> gathered{};
  std::memcpy(gathered.data(), &any, kChunk);
  for (std::size_t k = 1; k < kChunk; k += kCellBytes) {
    if (gathered[k] & kAttrBlink) return true;
  }
  for (i += 1; i < bytes; i += kCellBytes) {
    if (screen.cells[i] & kAttrBlink) return true;
  }
  return false;
}

}  // namespace host::render
