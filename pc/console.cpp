/*
 * Writes text into the displayed video memory inside a viewport and turns key reads into
 * characters. Write takes the cursor once, lets Put carry a local column and row through the text,
 * and sets the real cursor at the end. Positions are 0-based and absolute inside, while the public
 * calls take and give 1-based ones. The viewport, attribute and owed scan code are shared through
 * consoleState, which st merely aliases.
 */
#include "pc/console.h"

#include <algorithm>
#include <span>

#include "pc/clock.h"
#include "pc/host.h"
#include "pc/internal.h"
#include "pc/keyboard.h"
#include "pc/state.h"
#include "pc/video.h"

namespace pc::con {

ConsoleState consoleState;

namespace {

StateRecord<ConsoleState> record{"pc/console", consoleState};
ConsoleState& st = consoleState;

constexpr Byte kBlank = 0x20;
constexpr char kBell = 7;
constexpr char kBackspace = 8;
constexpr char kLineFeed = 10;
constexpr char kReturn = 13;
constexpr unsigned kBellHz = 800;
constexpr unsigned kBellMs = 50;
constexpr Byte kBlinkBit = 0x80;
constexpr Byte kForeground = 0x0F;
constexpr Byte kBackgroundBits = 0x70;
constexpr int kBackgroundShift = 4;

void SetCursor(int col, int row) {
  Regs r;
  r.ah = bios::kSetCursorPos;
  r.dl = static_cast<Byte>(col);
  r.dh = static_cast<Byte>(row);
  Int10(r);
}

// Null when the character or its attribute byte would lie past the video memory, so callers must
// test the result.
Byte* Cell(int col, int row) {
  auto mem = VideoMemory(DisplayedSegment());
  std::size_t at = CellAt(col, row);
  return at + 1 < mem.size() ? &mem[at] : nullptr;
}

// The cells from..to of a row (0-based), cut to the video memory.
std::span<Byte> RowCells(int row, int from, int to) {
  auto mem = VideoMemory(DisplayedSegment());
  std::size_t begin = CellAt(from, row);
  std::size_t end = CellAt(to + 1, row);
  // Catches an empty range, such as a cursor right of the viewport, and keeps size minus begin
  // from wrapping below zero.
  if (to < from || begin >= mem.size()) return {};
  return mem.subspan(begin, std::min(end, mem.size()) - begin);
}

void Fill(int row, int from, int to) {
  std::span<Byte> cells = RowCells(row, from, to);
  for (std::size_t i = 0; i + 1 < cells.size(); i += kCellBytes) {
    cells[i] = kBlank;
    cells[i + 1] = consoleState.TextAttr;
  }
}

// Rows are copied from the top down, so each is read before it is overwritten. A viewport one row
// high skips the loop and is just blanked.
void ScrollUp() {
  for (int row = st.y1; row < st.y2; ++row) {
    std::span<Byte> to = RowCells(row, st.x1, st.x2);
    std::span<Byte> from = RowCells(row + 1, st.x1, st.x2);
    std::copy_n(from.begin(), std::min(to.size(), from.size()), to.begin());
  }
  Fill(st.y2, st.x1, st.x2);
}

// Leaves the column alone; on the last row the text moves up instead of the cursor moving down.
void NewLine(int& row) {
  if (row < st.y2) {
    ++row;
  } else {
    ScrollUp();
  }
}

void Put(char ch, int& col, int& row) {
  switch (ch) {
    case kBell:
      SpeakerOn(kBellHz);
      Delay(kBellMs);
      SpeakerOff();
      return;
    case kBackspace:
      // Only moves the cursor: the character stays, and the left edge stops it.
      if (col > st.x1) --col;
      return;
    case kLineFeed: NewLine(row); return;
    case kReturn: col = st.x1; return;
    default: break;
  }
  if (Byte* p = Cell(col, row)) {
    p[0] = static_cast<Byte>(ch);
    p[1] = consoleState.TextAttr;
  }
  // Wraps as soon as the last column is filled, so a character in the bottom right corner scrolls
  // the viewport at once.
  if (++col > st.x2) {
    col = st.x1;
    NewLine(row);
  }
}

}  // namespace

void TakeScreen() {
  st.y2 = ScreenRows() - 1;
  CursorState c = Cursor();
  // The attribute found here is kept in normAttr, which SetTextMode later restores.
  if (Byte* p = Cell(c.column, c.row)) st.normAttr = p[1];
  consoleState.TextAttr = st.normAttr;
}

void SetViewport(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > kColumns || y2 > ScreenRows()) {
    return;
  }
  st.x1 = x1 - 1;
  st.y1 = y1 - 1;
  st.x2 = x2 - 1;
  st.y2 = y2 - 1;
  SetCursor(st.x1, st.y1);
}

Rect Viewport() { return {st.x1 + 1, st.y1 + 1, st.x2 + 1, st.y2 + 1}; }

void PlaceCursor(int x, int y) {
  int col = st.x1 + x - 1;
  int row = st.y1 + y - 1;
  if (x < 1 || y < 1 || col > st.x2 || row > st.y2) return;
  SetCursor(col, row);
}

int CursorColumn() { return Cursor().column - st.x1 + 1; }
int CursorRow() { return Cursor().row - st.y1 + 1; }

void Write(std::string_view text) {
  CursorState c = Cursor();
  int col = c.column, row = c.row;
  for (char ch : text) Put(ch, col, row);
  SetCursor(col, row);
  // The host gets the text whole, control characters included, once the cell and cursor updates
  // are done.
  if (!text.empty()) CurrentHost().LineOutput(text);
}

void WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void ClearViewport() {
  for (int row = st.y1; row <= st.y2; ++row) Fill(row, st.x1, st.x2);
  SetCursor(st.x1, st.y1);
}

void ClearToLineEnd() {
  CursorState c = Cursor();
  Fill(c.row, c.column, st.x2);
}

void SetForeground(Byte color) {
  // 20 (0x14) becomes 0x84; over attribute 0x1F that gives 0x94, blue background kept. A colour up
  // to 15 clears the blink bit, as only the background bits survive the mask.
  if (color > kForeground) color = (color & kForeground) | kBlinkBit;
  consoleState.TextAttr = static_cast<Byte>((consoleState.TextAttr & kBackgroundBits) | color);
}

void SetBackground(Byte color) {
  // The mask drops the shifted bit 7, so colour 9 gives 0x90, then 0x10, the same as colour 1, and
  // blink stays as it was.
  consoleState.TextAttr = static_cast<Byte>((consoleState.TextAttr & (kBlinkBit | kForeground)) |
                                            ((color << kBackgroundShift) & kBackgroundBits));
}

Word CurrentTextMode() { return CurrentMode(); }

void SetTextMode(Word modeWord) {
  SetMode(modeWord);
  st.x1 = 0;
  st.y1 = 0;
  st.x2 = kColumns - 1;
  // Asked after SetMode, so the viewport follows the row count of the new mode.
  st.y2 = ScreenRows() - 1;
  consoleState.TextAttr = st.normAttr;
}

char ReadKeyChar() {
  if (st.scanPending) {
    st.scanPending = false;
    return static_cast<char>(st.pendingScan);
  }
  Regs r;
  r.ah = bios::kReadKey;
  Int16(r);
  // An extended key with scan code 0x48 returns 0 now and 0x48 on the next call, which does not
  // ask the keyboard.
  if (r.al == 0) {
    st.scanPending = true;
    st.pendingScan = r.ah;
  }
  return static_cast<char>(r.al);
}

bool KeyWaiting() {
  // An owed scan code counts as a waiting key, so a polling caller also fetches the second half.
  if (st.scanPending) return true;
  Regs r;
  r.ah = bios::kCheckKey;
  Int16(r);
  return !r.zero;
}

}  // namespace pc::con
