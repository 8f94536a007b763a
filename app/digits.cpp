// Drawing the block digits.
#include "app/digits.h"

#include <string>

#include "app/clock.h"
#include "app/onair.h"
#include "app/palette.h"
#include "app/scoreboard_page.h"
#include "pc/console.h"
#include "ui/screen.h"

namespace app {

// Draws digits as 3 x 5 grids of block cells in two sizes from one shared pattern table. A digit
// value enters through the clock or the score function, becomes a pattern index, and goes to the
// painter of that size. On and off cells write the same block text and differ in attribute alone,
// so a new digit fully covers the old one without an erase step. Painting leaves TextAttr changed,
// and the clock size also keeps onAirState.MinuteTensShown in step with the page.
const std::array<DigitPattern, kDigitPatternCount> DigitPatterns = {{
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // blank
    {1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1},  // 0
    {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},  // 1
    {1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1},  // 2
    {1, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 1, 1},  // 3
    {1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1},  // 4
    {1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1},  // 5
    {1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1},  // 6
    {1, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},  // 7
    {1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1},  // 8
    {1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1},  // 9
}};

namespace {

constexpr Byte kBackgroundBits = 0x70;
constexpr Byte kNibble = 0x0F;
constexpr int kNibbleShift = 4;
constexpr Byte kBrightWhite = 0x0F;

// Clock cells are 4 characters wide and 3 rows high, from row 8.
constexpr int kClockCellWidth = 4;
constexpr int kClockCellHeight = 3;
constexpr int kClockTopOffset = 5;
// Score cells are 2 characters wide and 1 row high, from row 1.
constexpr int kScoreCellWidth = 2;

const std::string kClockCellText(kClockCellWidth, static_cast<char>(kFullBlock));
const std::string kScoreCellText(kScoreCellWidth, static_cast<char>(kFullBlock));

// Columns q and rows r count from 1, while a pattern is stored row by row from 0: q = 2, r = 3
// gives 2 * 3 + 1 = 7, the middle cell, on for an 8 and off for a 0. Both painters reject a
// pattern index past the table before calling this.
bool CellOn(Byte pattern, int q, int r) {
  return DigitPatterns[pattern][(r - 1) * kPatternColumns + (q - 1)] != 0;
}

// An off cell: foreground := background color of MainAttr, the current
// background kept, blink cleared. Each digit starts from its own attribute,
// so an off cell never takes the background a window or notice left in
// TextAttr.
void SetOffAttr() {
  // A full block is painted wholly in the foreground color, so that color is what hides the cell.
  // With MainAttr 0x1F and TextAttr 0x1B the result is 0x10 | 0x01 = 0x11, blue on blue.
  ui::consoleState.TextAttr =
      static_cast<Byte>((ui::consoleState.TextAttr & kBackgroundBits) |
                        ((ui::paletteState.MainAttr >> kNibbleShift) & kNibble));
}

}  // namespace

void DrawBigDigit(Byte base, Byte attr, Byte pattern) {
  if (pattern >= kDigitPatternCount) return;
  if (base == kMinuteTensColumn) onAirState.MinuteTensShown = pattern != kBlankPattern;
  ui::consoleState.TextAttr = attr;
  for (int q = 1; q <= kPatternColumns; ++q) {
    for (int r = 1; r <= kPatternRows; ++r) {
      if (CellOn(pattern, q, r)) {
        ui::consoleState.TextAttr = attr;
      } else {
        SetOffAttr();
      }
      auto x = static_cast<Byte>(base + kClockCellWidth * q);
      // Pattern row r covers three screen lines: r = 1 starts at 3 * 1 + 5 = 8, and r = 5 ends at
      // 20 + 2 = 22.
      for (int line = 0; line < kClockCellHeight; ++line) {
        ui::PokeText(x, static_cast<Byte>(kClockCellHeight * r + kClockTopOffset + line),
                     kClockCellText);
      }
    }
  }
}

void DrawScoreDigit(Byte base, Byte attr, Byte pattern) {
  if (pattern >= kDigitPatternCount) return;
  ui::consoleState.TextAttr = attr;
  for (int q = 1; q <= kPatternColumns; ++q) {
    for (int r = 1; r <= kPatternRows; ++r) {
      if (!CellOn(pattern, q, r)) {
        SetOffAttr();
      } else if (!ui::screenState.ColorDisplay && attr == scoreColorState.HomeScoreAttr) {
        // The test compares attributes, not columns. A monochrome 0x07 becomes 0x0F here, bright
        // white on the same background.
        ui::consoleState.TextAttr =
            static_cast<Byte>((ui::consoleState.TextAttr & kBackgroundBits) | kBrightWhite);
      } else {
        ui::consoleState.TextAttr = attr;
      }
      pc::con::PlaceCursor(base + kScoreCellWidth * q, r);
      pc::con::Write(kScoreCellText);
    }
  }
}

void DrawClockDigit(Byte base, Byte attr, std::int16_t value) {
  if (value >= 0 && value <= kMaxDigit) DrawBigDigit(base, attr, PatternOf(value));
  // The test reads the stored clock, not the value passed in, so clockState must hold the new time
  // before its digits are drawn.
  if (clockState.ClockRunning && base == kMinuteTensColumn && clockState.MinuteTens == 0) {
    DrawBigDigit(kMinuteTensColumn, attr, kBlankPattern);
  }
}

void DrawScorePlace(std::int16_t value, Byte base, Byte attr) {
  if (value < 0 || value > kMaxDigit) return;
  bool hundreds = base == kHomeHundredsColumn || base == kVisitorHundredsColumn;
  if (value == 0 && hundreds) {
    // The blank pattern is painted rather than skipped, so a hundreds digit left from an earlier
    // score disappears.
    DrawScoreDigit(base, attr, kBlankPattern);
  } else {
    DrawScoreDigit(base, attr, PatternOf(value));
  }
}

}  // namespace app
