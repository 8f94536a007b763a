// Window table state, start-up and exit steps, fatal window errors.
#include "ui/window.h"

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/state.h"
#include "ui/screen.h"

namespace ui {

WindowState windowState;

namespace {
pc::StateRecord<WindowState> record{"ui/window", windowState};

namespace con = pc::con;

constexpr unsigned kFailureWaitMs = 3000;
constexpr int kFailureExitCode = 1;

}  // namespace

// The remainder keeps the index inside the table whatever CurrentWindow holds.
WindowSlot& CurrentSlot() {
  return windowState.WindowTable[windowState.CurrentWindow % kWindowSlots];
}

// Both corners are included, which adds one each way; the shadow adds one more row and two more
// columns. For (1,1)-(80,25) that is 26 x 82 x 2 = 4264 bytes.
Word SaveBufferSize(const Rect& r) {
  Word rows = static_cast<Word>(r.y2 - r.y1 + 2);
  Word columns = static_cast<Word>(r.x2 - r.x1 + 3);
  return static_cast<Word>(rows * columns * kBytesPerCell);
}

void InitWindows() {
  for (Byte n = kFirstWindow; n <= kLastWindow; ++n) {
    windowState.WindowTable[n].Kind = WindowKind::kFree;
    windowState.WindowTable[n].SaveBuffer.reset();
  }
  WindowSlot& base = windowState.WindowTable[kBaseWindow];
  base.X1 = 1;
  base.Y1 = 1;
  base.X2 = kScreenColumns;
  // ScreenLines is read here, so the screen must be set up before the window table.
  base.Y2 = screenState.ScreenLines;
  base.Width = static_cast<Byte>(base.X2 - base.X1 + 2);
  base.Height = static_cast<Byte>(base.Y2 - base.Y1 + 1);
  // This cursor position and the TextAttr below are the start-up values that slot 0 hands back on
  // exit, unless a later RememberCursor replaces the cursor.
  base.CursorX = static_cast<Byte>(con::CursorColumn());
  base.CursorY = static_cast<Byte>(con::CursorRow());
  base.Kind = WindowKind::kBase;
  base.Attr = consoleState.TextAttr;
  windowState.CurrentWindow = kBaseWindow;
  windowState.AnyWindowOpened = false;
  pc::AddExitStep(&ExitWindows);
}

void ExitWindows() {
  pc::RemoveExitStep(&ExitWindows);
  // GotoWindow ends the program on a free slot, so window 1 must still be open. Windows above it
  // are not closed one by one.
  if (windowState.AnyWindowOpened &&
      windowState.WindowTable[kFirstWindow].Kind != WindowKind::kFree) {
    GotoWindow(kFirstWindow);
    CloseWindow();
  }
  const WindowSlot& base = windowState.WindowTable[kBaseWindow];
  // The base cursor is relative to the whole screen, so the viewport is reset before the cursor is
  // placed.
  con::SetViewport(1, 1, kScreenColumns, screenState.ScreenLines);
  con::PlaceCursor(base.CursorX, base.CursorY);
  consoleState.TextAttr = base.Attr;
}

void WindowFailure(std::string_view message) {
  con::WriteLn(message);
  pc::Delay(kFailureWaitMs);
  pc::Halt(kFailureExitCode);
}

}  // namespace ui
