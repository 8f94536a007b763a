// Screen state, display detection, line modes and cursor shapes.
#include "ui/screen.h"

#include <array>

#include "pc/state.h"

namespace ui {

ScreenState screenState;

namespace {
pc::StateRecord<ScreenState> record{"ui/screen", screenState};

constexpr Byte kLines25 = pc::kStandardRows;

// Display combination codes (service 1Ah, BL) and the kinds they give.
struct CombinationEntry {
  Byte code;
  Byte kind;
};
constexpr std::array<CombinationEntry, 10> kCombinations = {{
    {pc::bios::kDccNone, kVideoNone},
    {pc::bios::kDccMda, kVideoMda},
    {pc::bios::kDccCga, kVideoCga},
    {pc::bios::kDccEgaColor, kVideoEgaColor},
    {pc::bios::kDccEgaMono, kVideoEgaMono},
    {pc::bios::kDccVgaMono, kVideoVgaMono},
    {pc::bios::kDccVgaColor, kVideoVgaColor},
    {pc::bios::kDccMcgaMono, kVideoMcgaMono},
    {pc::bios::kDccMcgaColorDigital, kVideoMcgaColor},
    {pc::bios::kDccMcgaColor, kVideoMcgaColor},
}};
constexpr Byte kUnknownCombination = kVideoCga;

// Cursor scan lines.
struct CursorLines {
  Byte start, end;
};
constexpr CursorLines kNormalColor = {6, 7};
constexpr CursorLines kNormalOther = {12, 13};
constexpr CursorLines kInsertColor = {4, 7};
constexpr CursorLines kInsertOther = {7, 13};
constexpr CursorLines kHidden = {pc::kCursorHidden, 0};

bool ProbeCombination(Byte& kind) {
  pc::Regs r;
  r.ah = pc::bios::kDisplayCombination;
  r.al = 0;
  pc::Int10(r);
  if (r.al != pc::bios::kDisplayCombination) return false;
  kind = kUnknownCombination;
  for (const auto& e : kCombinations) {
    if (e.code == r.bl) kind = e.kind;
  }
  return true;
}

bool ProbeEga(Byte& kind) {
  pc::Regs r;
  r.ah = pc::bios::kAlternateSelect;
  r.bl = pc::bios::kEgaInfo;
  r.bh = 0;
  pc::Int10(r);
  if (r.bl == pc::bios::kEgaInfo && r.bh == 0) return false;
  pc::Regs again;
  again.ah = pc::bios::kAlternateSelect;
  again.bl = pc::bios::kEgaInfo;
  pc::Int10(again);
  kind = again.bh == 0 ? kVideoEgaColor : kVideoEgaMono;
  return true;
}

Byte ProbeEquipment() {
  Word mode = (pc::Int11() >> pc::kEquipVideoShift) & pc::kEquipVideoMask;
  return mode == pc::kEquipVideoMono80 ? kVideoMda : kVideoCga;
}

bool ColorCursorKind(Byte kind) { return kind == kVideoCga || kind == kVideoEgaColor; }

// A shape below the character cell (the 8-line cells of the 43/50-line
// modes) would light nothing; such a shape is fitted to the cell's bottom:
// its last two lines for the normal cursor, its lower half for insert.
constexpr int kNormalFitLines = 2;

bool FitsCell(CursorLines lines) { return lines.end < pc::CharacterHeight(); }

CursorLines CellBottom(int count) {
  int height = pc::CharacterHeight();
  return {static_cast<Byte>(height - count), static_cast<Byte>(height - 1)};
}

void SetCursorShape(CursorLines lines) {
  pc::Regs r;
  r.ah = pc::bios::kSetCursorShape;
  r.ch = lines.start;
  r.cl = lines.end;
  pc::Int10(r);
}

// Switches to 80-column color text with the 8x8 font. The line count is
// what the mode gives: a monochrome display cannot show the color mode and
// keeps its 25 lines.
void SetFontLines() {
  pc::con::SetTextMode(pc::kModeText80Color | pc::kEightLineFont);
  screenState.ScreenLines = static_cast<Byte>(pc::ScreenRows());
  HideCursor();
}

}  // namespace

Byte VideoKind() {
  Byte kind = kVideoNone;
  if (ProbeCombination(kind)) return kind;
  if (ProbeEga(kind)) return kind;
  return ProbeEquipment();
}

void DetectDisplay() {
  Byte kind = VideoKind();
  screenState.ColorDisplay = kind == kVideoCga || kind == kVideoEgaColor ||
                             kind == kVideoVgaColor || kind == kVideoMcgaColor;
  screenState.VideoSegment = screenState.ColorDisplay ? pc::kColorSegment : pc::kMonoSegment;
}

void SetScreenLines() {
  if (!screenState.UseExtendedLines) {
    screenState.ScreenLines = kLines25;
    return;
  }
  Byte kind = VideoKind();
  if (kind == kVideoEgaMono || kind == kVideoEgaColor || kind == kVideoVgaMono ||
      kind == kVideoVgaColor) {
    SetFontLines();
  } else {
    screenState.ScreenLines = kLines25;
  }
}

void NormalCursor() {
  CursorLines lines = ColorCursorKind(VideoKind()) ? kNormalColor : kNormalOther;
  SetCursorShape(FitsCell(lines) ? lines : CellBottom(kNormalFitLines));
}

void InsertCursor() {
  CursorLines lines = ColorCursorKind(VideoKind()) ? kInsertColor : kInsertOther;
  SetCursorShape(FitsCell(lines) ? lines : CellBottom(pc::CharacterHeight() / 2));
}

void HideCursor() { SetCursorShape(kHidden); }

}  // namespace ui
