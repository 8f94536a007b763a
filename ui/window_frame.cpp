// Frames in four styles, divider lines and the drop shadow.
#include <array>
#include <string>

#include "pc/console.h"
#include "pc/video.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace ui {
namespace {

namespace con = pc::con;

// Rows are indexed by the numeric value of Frame and columns follow the field order of
// FrameCharSet, so neither may be reordered alone. The last row differs from the one before only
// in its three divider characters.
constexpr std::array<FrameCharSet, 4> kFrameStyles = {{
    {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
    {218, 191, 192, 217, 179, 196, 196, 195, 180},
    {201, 187, 200, 188, 186, 205, 205, 204, 185},
    {201, 187, 200, 188, 186, 205, 196, 199, 182},
}};

constexpr Byte kForegroundMask = 0x0F;
constexpr Byte kBrightBit = 0x08;
constexpr Byte kDarkGrey = 0x08;  // dark grey on black

// A rectangle one column wide asks for -1 edge characters; without the test that would convert to
// a huge size.
std::string Chars(Byte ch, int count) {
  return count > 0 ? std::string(static_cast<std::size_t>(count), static_cast<char>(ch))
                   : std::string();
}

void Put(int x, int y, const std::string& s) {
  WriteAt(static_cast<Byte>(x), static_cast<Byte>(y), s);
}

void FullScreen() { con::SetViewport(1, 1, kScreenColumns, screenState.ScreenLines); }

// Drawing switched the viewport to the full screen, and this returns it to the open window.
// GotoWindow also records the cursor as drawing left it, so OpenWindow places its own cursor after
// DrawFrame. At the base level the full screen is already right.
void ReselectCurrent() {
  if (windowState.CurrentWindow > kBaseWindow) GotoWindow(windowState.CurrentWindow);
}

// The background is dropped to black. Bright text loses its intensity, 0x1F becoming 0x07, and
// normal text turns dark grey, 0x17 becoming 0x08.
Byte ShadowAttr(Byte attr) {
  Byte fg = attr & kForegroundMask;
  return (fg & kBrightBit) != 0 ? static_cast<Byte>(fg - kBrightBit) : kDarkGrey;
}

}  // namespace

void SetFrameChars(Frame style) {
  const auto n = static_cast<std::size_t>(style);
  if (n < kFrameStyles.size()) windowState.FrameChars = kFrameStyles[n];
}

void DrawFrame(const Rect& r, Frame style) {
  const auto [x1, y1, x2, y2] = r;
  FullScreen();
  SetFrameChars(style);
  // A reference to the shared state, so a style outside the table draws with the characters loaded
  // last.
  const FrameCharSet& f = windowState.FrameChars;
  Put(x1, y1, Chars(f.TopLeft, 1));
  Put(x1, y2, Chars(f.BottomLeft, 1));
  for (int y = y1 + 1; y < y2; ++y) Put(x1, y, Chars(f.Side, 1));
  std::string edge = Chars(f.Edge, x2 - x1 - 1);
  Put(x1 + 1, y1, edge);
  Put(x1 + 1, y2, edge);
  Put(x2, y1, Chars(f.TopRight, 1));
  PokeText(x2, y2, Chars(f.BottomRight, 1));
  for (int y = y1 + 1; y < y2; ++y) Put(x2, y, Chars(f.Side, 1));
  ReselectCurrent();
}

void DrawDividedFrame(const Rect& r, Frame style) {
  const auto [x1, y1, x2, y2] = r;
  DrawFrame(r, style);
  // DrawFrame has just gone back to the current window's viewport, but the divider coordinates are
  // absolute.
  FullScreen();
  const FrameCharSet& f = windowState.FrameChars;
  std::string divider = Chars(f.DividerLeft, 1);
  divider += Chars(f.Divider, x2 - x1 - 1);
  divider += Chars(f.DividerRight, 1);
  Put(x1, y1 + 2, divider);
  Put(x1, y2 - 2, divider);
  ReselectCurrent();
}

void ShadowCell(Byte x, Byte y) {
  // Besides skipping cells off the screen, this keeps the subtractions below from wrapping at 0.
  if (x == 0 || x > kScreenColumns || y == 0 || y > screenState.ScreenLines) return;
  pc::Regs r;
  // The BIOS reads the cell under its cursor and counts from 0, so the cursor is moved there
  // first, and it stays there afterwards.
  r.ah = pc::bios::kSetCursorPos;
  r.bh = 0;
  r.dh = static_cast<Byte>(y - 1);
  r.dl = static_cast<Byte>(x - 1);
  pc::Int10(r);
  pc::Regs cell;
  cell.ah = pc::bios::kReadCell;
  cell.bh = 0;
  pc::Int10(cell);
  std::span<Byte> color = pc::VideoMemory(pc::kColorSegment);
  std::size_t at = CellOffset(x, y);
  // Both the character and the attribute byte must fit in the memory.
  if (at + 1 >= color.size()) return;
  color[at] = cell.al;
  color[at + 1] = ShadowAttr(cell.ah);
}

}  // namespace ui
