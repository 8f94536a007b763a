// Opening, closing and switching windows; saving the cells under them.
#include <algorithm>
#include <string>

#include "pc/console.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace ui {
namespace {

namespace con = pc::con;

constexpr Byte kStartCursorX = 4;
constexpr Byte kStartCursorY = 2;
constexpr Byte kTitledCursorY = 4;
constexpr Byte kShadowRows = 1;
constexpr Byte kShadowColumns = 2;

// The saved area: the window plus its shadow, clipped to the screen.
struct SavedArea {
  int left, top, right, bottom;
  std::size_t RowBytes() const {
    return right < left ? 0 : static_cast<std::size_t>(right - left + 1) * kBytesPerCell;
  }
};

enum class Direction { kSave, kRestore };

// Saving takes the rows down to the shadow's that are on the screen; a
// restore puts back those rows still on the screen now.
SavedArea AreaOf(const WindowSlot& slot, Direction direction) {
  const int bottom = direction == Direction::kSave ? slot.Y2 + kShadowRows : slot.SavedBottom;
  return {slot.X1, slot.Y1, std::min(slot.X2 + kShadowColumns, int{kScreenColumns}),
          std::min(bottom, int{screenState.ScreenLines})};
}

// One MoveVideo per row between video memory and the slot's buffer.
void CopyArea(WindowSlot& slot, Direction direction) {
  if (!slot.SaveBuffer || slot.X1 < 1 || slot.Y1 < 1) return;
  SavedArea area = AreaOf(slot, direction);
  if (direction == Direction::kSave) slot.SavedBottom = static_cast<Byte>(area.bottom);
  std::size_t rowBytes = area.RowBytes();
  std::span<Byte> buffer(slot.SaveBuffer->bytes);
  std::size_t offset = 0;
  for (int y = area.top; y <= area.bottom && rowBytes > 0; ++y, offset += rowBytes) {
    if (offset >= buffer.size()) break;
    FarAddr video = VideoAddr(screenState.VideoSegment,
                              CellOffset(static_cast<Byte>(area.left), static_cast<Byte>(y)));
    FarAddr memory = MemoryAddr(buffer, offset);
    Word count = static_cast<Word>(std::min(rowBytes, buffer.size() - offset));
    if (direction == Direction::kSave) {
      MoveVideo(video, memory, count);
    } else {
      MoveVideo(memory, video, count);
    }
  }
}

// Steps shared by OpenWindow and OpenPanel: a free slot, the slot's record
// with the rectangle as viewport, the saved background.
void SaveAndRecord(const Rect& r) {
  RememberCursor();
  HideCursor();
  FindFreeWindow();
  WindowSlot& slot = CurrentSlot();
  slot.SaveBuffer.emplace(SaveBufferSize(r));
  SetWindow(r, WindowKind::kSaved);
  CopyArea(slot, Direction::kSave);
}

// The shadow falls kShadowRows below and kShadowColumns right of the window:
// the bottom part when there is a row below, the right part when both of its
// columns fit on the screen.
void DrawShadow(const Rect& r) {
  const auto [x1, y1, x2, y2] = r;
  if (y2 + kShadowRows <= screenState.ScreenLines) {
    for (int x = x1 + kShadowColumns; x <= x2 + kShadowColumns; ++x)
      ShadowCell(static_cast<Byte>(x), static_cast<Byte>(y2 + kShadowRows));
  }
  if (x2 + kShadowColumns <= kScreenColumns) {
    for (int y = y1 + kShadowRows; y <= y2; ++y) {
      for (int x = x2 + 1; x <= x2 + kShadowColumns; ++x) {
        ShadowCell(static_cast<Byte>(x), static_cast<Byte>(y));
      }
    }
  }
}

void SelectSlot(const WindowSlot& slot) {
  con::SetViewport(slot.X1, slot.Y1, slot.X2, slot.Y2);
  con::PlaceCursor(slot.CursorX, slot.CursorY);
}

}  // namespace

void RememberCursor() {
  WindowSlot& slot = CurrentSlot();
  slot.CursorX = static_cast<Byte>(con::CursorColumn());
  slot.CursorY = static_cast<Byte>(con::CursorRow());
}

void FindFreeWindow() {
  for (Byte n = kFirstWindow; n <= kLastWindow; ++n) {
    if (windowState.WindowTable[n].Kind == WindowKind::kFree) {
      windowState.CurrentWindow = n;
      return;
    }
  }
  WindowFailure("Window Overflow");
}

void SetWindow(const Rect& r, WindowKind kind) {
  const auto [x1, y1, x2, y2] = r;
  WindowSlot& slot = CurrentSlot();
  if (slot.Kind != WindowKind::kFree) {
    WindowFailure("SetWindow - Tried to re-use Window " +
                  std::to_string(windowState.CurrentWindow));
  }
  windowState.AnyWindowOpened = true;
  slot.Kind = kind;
  slot.X1 = x1;
  slot.Y1 = y1;
  slot.X2 = x2;
  slot.Y2 = y2;
  slot.Width = static_cast<Byte>(x2 - x1 + 2);
  slot.Height = static_cast<Byte>(y2 - y1 + 1);
  slot.Attr = consoleState.TextAttr;
  con::SetViewport(x1, y1, x2, y2);
  slot.CursorX = kStartCursorX;
  slot.CursorY = kStartCursorY;
}

void OpenWindow(const Rect& r, Frame style) {
  SaveAndRecord(r);
  con::ClearViewport();
  DrawFrame(r, style);
  DrawShadow(r);
  con::PlaceCursor(kStartCursorX, kStartCursorY);
}

void OpenPanel(const Rect& r) {
  SaveAndRecord(r);
  con::PlaceCursor(kStartCursorX, kStartCursorY);
}

void OpenTitledWindow(const Rect& r, Frame style) {
  OpenWindow(r, style);
  DrawDividedFrame(r, style);
  con::PlaceCursor(kStartCursorX, kTitledCursorY);
}

void CloseWindow() {
  if (windowState.CurrentWindow == kBaseWindow || windowState.CurrentWindow > kLastWindow) return;
  Byte c = windowState.CurrentWindow;
  WindowSlot& slot = windowState.WindowTable[c];
  if (slot.Kind == WindowKind::kSaved) {
    CopyArea(slot, Direction::kRestore);
    slot.SaveBuffer.reset();
  }
  slot.Kind = WindowKind::kFree;
  Byte below = static_cast<Byte>(c - 1);
  if (below > kBaseWindow && windowState.WindowTable[below].Kind != WindowKind::kFree) {
    GotoWindow(below);
    return;
  }
  windowState.CurrentWindow = below;
  const WindowSlot& next = windowState.WindowTable[below];
  SelectSlot(next);
  consoleState.TextAttr = next.Attr;
}

void GotoWindow(Byte n) {
  if (n > kLastWindow || windowState.WindowTable[n].Kind == WindowKind::kFree) {
    WindowFailure("GotoWindow - Invalid Window Number " + std::to_string(n));
  }
  RememberCursor();
  windowState.CurrentWindow = n;
  SelectSlot(windowState.WindowTable[n]);
}

}  // namespace ui
