#include <algorithm>

#include "host/render/look.h"
#include "host/render/render.h"
#include "pc/machine.h"

namespace host::render {

ScreenState CaptureScreen() {
  ScreenState s;
  s.adapter = pc::Config().adapter;
  s.rows = std::clamp(pc::ScreenRows(), 1, kMaxScreenRows);
  auto mem = pc::VideoMemory(pc::DisplayedSegment());
  std::size_t bytes = std::min(mem.size(), static_cast<std::size_t>(s.rows) * pc::kColumns * kCellBytes);
  std::copy_n(mem.begin(), bytes, s.cells.begin());
  s.cursor = pc::Cursor();
  s.cursorShown = pc::CursorShown();
  return s;
}

bool HasBlinkingCells(const ScreenState& screen) {
  std::size_t bytes = std::min(screen.cells.size(),
                               static_cast<std::size_t>(screen.rows) * pc::kColumns * kCellBytes);
  for (std::size_t i = 1; i < bytes; i += kCellBytes) {
    if (screen.cells[i] & kAttrBlink) return true;
  }
  return false;
}

}  // namespace host::render
