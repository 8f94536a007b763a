// Screen state, display detection, line modes and cursor shapes.
#include "ui/screen.h"

#include <array>

#include "pc/program.h"

namespace ui {

Word VideoSegment = pc::kColorSegment;
bool ColorDisplay = true;
Byte ScreenLines = 25;
Byte StartupMode = pc::kModeText80Color;
bool UseExtendedLines = false;
bool ColorPalettesInUse = false;

namespace {

constexpr Byte kLines25 = 25;

// Display combination codes (service 1Ah, BL) and the kinds they give.
struct CombinationEntry {
  Byte code;
  Byte kind;
};
constexpr std::array<CombinationEntry, 10> kCombinations = {{
    {0x00, kVideoNone},
    {0x01, kVideoMda},
    {0x02, kVideoCga},
    {0x04, kVideoEgaColor},
    {0x05, kVideoEgaMono},
    {0x07, kVideoVgaMono},
    {0x08, kVideoVgaColor},
    {0x0B, kVideoMcgaMono},
    {0x0A, kVideoMcgaColor},
    {0x0C, kVideoMcgaColor},
}};
constexpr Byte kUnknownCombination = kVideoCga;

// Equipment list: initial video mode in bits 4-5; 3 is 80 x 25 monochrome.
constexpr int kEquipVideoShift = 4;
constexpr Word kEquipVideoMask = 0x3;
constexpr Word kEquipVideoMono = 0x3;

// Cursor scan lines.
struct CursorLines {
  Byte start, end;
};
constexpr CursorLines kNormalColor = {6, 7};
constexpr CursorLines kNormalOther = {12, 13};
constexpr CursorLines kInsertColor = {4, 7};
constexpr CursorLines kInsertOther = {7, 13};
constexpr CursorLines kHidden = {pc::kCursorHidden, 0};

void ResetScreen() {
  VideoSegment = pc::kColorSegment;
  ColorDisplay = true;
  ScreenLines = kLines25;
  StartupMode = pc::kModeText80Color;
  UseExtendedLines = false;
  ColorPalettesInUse = false;
}
pc::ResetRegistration reg{&ResetScreen};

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
  Word mode = (pc::Int11() >> kEquipVideoShift) & kEquipVideoMask;
  return mode == kEquipVideoMono ? kVideoMda : kVideoCga;
}

bool ColorCursorKind(Byte kind) {
  return kind == kVideoCga || kind == kVideoEgaColor;
}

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

// Switches to 80-column colour text with the 8x8 font. The line count is
// what the mode gives: a monochrome display cannot show the colour mode and
// keeps its 25 lines.
void SetFontLines() {
  pc::con::SetTextMode(pc::kModeText80Color | pc::kEightLineFont);
  ScreenLines = static_cast<Byte>(pc::ScreenRows());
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
  ColorDisplay = kind == kVideoCga || kind == kVideoEgaColor ||
                 kind == kVideoVgaColor || kind == kVideoMcgaColor;
  VideoSegment = ColorDisplay ? pc::kColorSegment : pc::kMonoSegment;
}

void SetScreenLines() {
  if (!UseExtendedLines) {
    ScreenLines = kLines25;
    return;
  }
  Byte kind = VideoKind();
  if (kind == kVideoEgaMono || kind == kVideoEgaColor ||
      kind == kVideoVgaMono || kind == kVideoVgaColor) {
    SetFontLines();
  } else {
    ScreenLines = kLines25;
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
