// Output primitives: backdrop fill, area clearing, color pairs and text
// writes, directly into video memory or through the console layer.
#include <algorithm>
#include <array>
#include <string>

#include "pc/every_tick.h"
#include "ui/screen.h"

namespace ui {
namespace {

namespace con = pc::con;

constexpr std::size_t kBackdropCells = static_cast<std::size_t>(kScreenColumns) * kMaxScreenLines;
constexpr Byte kMonoBackdropAttr = 0x0F;
constexpr Byte kMonoBackdropChar = 0xB1;  // medium shade
constexpr Byte kMonoInverse = 0x70;       // black on light grey
constexpr Byte kMonoBright = 0x0F;        // bright white on black
constexpr std::size_t kPokeMax = kScreenColumns;
constexpr std::size_t kWriteMax = 255;

void WriteAtColumn(int x, int y, std::string_view s) {
  con::PlaceCursor(x, y);
  con::Write(s.substr(0, kWriteMax));
}

}  // namespace

void PaintBackdrop(Byte attr, Byte ch) {
  if (!screenState.ColorDisplay) {
    attr = kMonoBackdropAttr;
    ch = kMonoBackdropChar;
  }
  std::array<Byte, kBackdropCells * kBytesPerCell> image{};
  for (std::size_t i = 0; i < image.size(); i += kBytesPerCell) {
    image[i] = ch;
    image[i + 1] = attr;
  }
  MoveVideo(MemoryAddr(image), VideoAddr(screenState.VideoSegment, 0),
            static_cast<Word>(image.size()));
}

void ClearArea(Byte x1, Byte y1, Byte x2, Byte y2) {
  con::SetViewport(x1, y1, x2, y2);
  con::Rect vp = con::Viewport();
  // An invalid rectangle leaves the viewport as it was: clear nothing then.
  if (vp.x1 == x1 && vp.y1 == y1 && vp.x2 == x2 && vp.y2 == y2) con::ClearViewport();
  con::SetViewport(1, 1, kScreenColumns, screenState.ScreenLines);
}

void SetColors(Byte fg, Byte bg) {
  if (screenState.ColorPalettesInUse && screenState.ColorDisplay) {
    con::SetForeground(fg);
    con::SetBackground(bg);
    return;
  }
  consoleState.TextAttr = fg == 0 ? kMonoInverse : kMonoBright;
}

QV_EVERY_TICK void PokeText(Byte x, Byte y, std::string_view s) {
  if (x < 1 || y < 1) return;
  s = s.substr(0, kPokeMax);
  // Only the cells of s are filled and copied; the clock digits call this
  // for every 4-character piece, so the rest is left unset.
  std::array<Byte, kPokeMax * kBytesPerCell> cells;
  for (std::size_t i = 0; i < s.size(); ++i) {
    cells[i * kBytesPerCell] = static_cast<Byte>(s[i]);
    cells[i * kBytesPerCell + 1] = consoleState.TextAttr;
  }
  MoveVideo(MemoryAddr(cells), VideoAddr(screenState.VideoSegment, CellOffset(x, y)),
            static_cast<Word>(s.size() * kBytesPerCell));
}

void WriteAt(Byte x, Byte y, std::string_view s) { WriteAtColumn(x, y, s); }

void WriteCentered(Byte y, std::string_view s) {
  s = s.substr(0, kWriteMax);
  con::Rect vp = con::Viewport();
  int width = vp.x2 - vp.x1 + 1;
  int half = width / 2 + 1;
  if (half % 2 == 1) ++half;
  WriteAtColumn(half - static_cast<int>(s.size()) / 2, y, s);
}

}  // namespace ui
