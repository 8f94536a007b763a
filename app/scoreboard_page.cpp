// The scoreboard page: rules, divider, period marks, names, scores, clock.
#include "app/scoreboard_page.h"

#include <string>

#include "app/clock.h"
#include "app/digits.h"
#include "app/options.h"
#include "app/palette.h"
#include "pc/state.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace app {

// Holds the period and scores and paints the scoreboard page at fixed screen positions.
// DrawScoreboard zeroes the game and clock state first and then draws from it; the other drawing
// functions refresh single parts of a page already on screen. Text takes its color from the shared
// TextAttr, so the order of attribute changes and writes matters, whereas big digits get their
// attribute as an argument.
PageState pageState;

namespace {
pc::StateRecord<PageState> record{"app/scoreboard-page", pageState};

constexpr int kFinalPeriod = 4;

// Score places: hundreds, tens and units, 8 columns apart.
constexpr Byte kScorePlaceStep = 8;

constexpr Byte kTenthsColumn = 76;
constexpr Byte kTenthsRow = 22;

constexpr Byte kDividerColumn = 40;
constexpr Byte kUpperRuleRow = 6;
constexpr Byte kLowerRuleRow = 24;
constexpr Byte kColonColumn = 39;
constexpr Byte kColonUpperRow = 13;
constexpr Byte kColonLowerRow = 17;
constexpr Byte kColonWidth = 2;
constexpr Byte kHomeNameColumn = 2;
constexpr Byte kVisitorNameColumn = 42;
constexpr Byte kTeamNameRow = 5;

// Period marks: three lower half blocks at 10 x period + 14, then blanks up
// to column 66.
constexpr Byte kPeriodMarkStep = 10;
constexpr Byte kPeriodMarkOffset = 14;
constexpr Byte kPeriodMarkWidth = 3;
constexpr Byte kPeriodLineEnd = 66;

constexpr std::string_view kStatusLeft = "F1=Help           ";
constexpr std::string_view kStatusRight = " Alt-X=Quit";

std::string Repeat(Byte ch, int n) {
  return std::string(static_cast<std::size_t>(n), static_cast<char>(ch));
}

void DrawRulesAndDivider() {
  std::string rule = Repeat(kLowerHalfBlock, ui::kScreenColumns);
  // Columns count from 1 and the string from 0, so column 40 is index 39; the full block there
  // carries the divider of rows 1 to 5 into the rule.
  rule[kDividerColumn - 1] = static_cast<char>(kFullBlock);
  ui::WriteAt(1, kUpperRuleRow, rule);
  for (Byte y = 1; y < kUpperRuleRow; ++y) {
    ui::WriteAt(kDividerColumn, y, Repeat(kFullBlock, 1));
  }
  ui::WriteAt(1, kLowerRuleRow, Repeat(kLowerHalfBlock, ui::kScreenColumns));
}

void DrawColonAndNames() {
  ui::WriteAt(kColonColumn, kColonUpperRow, Repeat(kFullBlock, kColonWidth));
  ui::WriteAt(kColonColumn, kColonLowerRow, Repeat(kFullBlock, kColonWidth));
  ui::WriteAt(kHomeNameColumn, kTeamNameRow, HomeTeamName());
  ui::WriteAt(kVisitorNameColumn, kTeamNameRow, VisitorTeamName());
}

void DrawZeroClock() {
  for (Byte base : {kMinuteTensColumn, kMinuteUnitsColumn, kSecondTensColumn, kSecondUnitsColumn}) {
    DrawBigDigit(base, ui::paletteState.MainAttr, PatternOf(0));
  }
}

// Changes state only; callers draw the zeros with DrawZeroClock. Tenths comes from ResetTenths and
// need not be 0.
void ZeroClockDigits() {
  clockState.MinuteTens = 0;
  clockState.MinuteUnits = 0;
  clockState.SecondTens = 0;
  clockState.SecondUnits = 0;
  clockState.Tenths = ResetTenths();
  RememberDrawnDigits();
}

}  // namespace

void DrawTenths() {
  // Returning here also leaves TextAttr as the caller set it.
  if (!optionsState.ShowTenths) return;
  ui::consoleState.TextAttr = ui::paletteState.MainAttr;
  std::string tenths(1, '.');
  tenths += ui::IntToStr(clockState.Tenths);
  ui::WriteAt(kTenthsColumn, kTenthsRow, tenths);
}

void NextPeriod() {
  pageState.Period =
      pageState.Period >= kFinalPeriod ? 1 : static_cast<std::int16_t>(pageState.Period + 1);
  ui::consoleState.TextAttr = ui::paletteState.SelectedAttr;
  int column = kPeriodMarkStep * pageState.Period + kPeriodMarkOffset;
  // The blanks erase marks of later periods, while earlier marks to the left stay. Period 1 marks
  // columns 24-26 and blanks 27-66 (40 cells), clearing the line after a wrap; period 4 marks
  // 54-56 and blanks 10.
  int blanks = kPeriodLineEnd - (column + kPeriodMarkWidth) + 1;
  ui::WriteAt(static_cast<Byte>(column), ui::screenState.ScreenLines,
              Repeat(kLowerHalfBlock, kPeriodMarkWidth) + Repeat(' ', blanks));
}

Byte UnitsColumn(Side side) { return side == Side::kHome ? kHomeUnitsColumn : kVisitorUnitsColumn; }

// Returns a reference, so an assignment through it changes pageState directly, with no range check
// and no redraw.
std::int16_t& ScoreOf(Side side) {
  return side == Side::kHome ? pageState.HomeScore : pageState.VisitorScore;
}

void DrawScore(Side side, std::int16_t score) {
  const Byte unitsColumn = UnitsColumn(side);
  const Byte attr =
      side == Side::kHome ? scoreColorState.HomeScoreAttr : scoreColorState.VisitorScoreAttr;
  // A home score of 107 puts 1, 0 and 7 at columns 14, 22 and 30. Above kMaxScore the hundreds
  // value would no longer be a single digit.
  DrawScorePlace(static_cast<std::int16_t>(score / 100),
                 static_cast<Byte>(unitsColumn - 2 * kScorePlaceStep), attr);
  DrawScorePlace(static_cast<std::int16_t>(score % 100 / 10),
                 static_cast<Byte>(unitsColumn - kScorePlaceStep), attr);
  DrawScorePlace(static_cast<std::int16_t>(score % 10), unitsColumn, attr);
}

void DrawScoreboard(bool redraw) {
  pageState.Period = 0;
  pageState.HomeScore = 0;
  pageState.VisitorScore = 0;
  ZeroClockDigits();
  ui::consoleState.TextAttr = ui::paletteState.MainAttr;
  if (!redraw)
    ui::OpenWindow({1, 1, ui::kScreenColumns, ui::screenState.ScreenLines}, ui::Frame::kNone);
  ui::consoleState.TextAttr = ui::paletteState.StatusAttr;
  DrawRulesAndDivider();
  NextPeriod();
  // NextPeriod left TextAttr at SelectedAttr, so it must be set again before the colon and names
  // are written.
  ui::consoleState.TextAttr = ui::paletteState.MainAttr;
  DrawColonAndNames();
  DrawScore(Side::kHome, pageState.HomeScore);
  DrawScore(Side::kVisitors, pageState.VisitorScore);
  DrawZeroClock();
  DrawTenths();
  ui::consoleState.TextAttr = ui::paletteState.StatusAttr;
  ui::WriteAt(1, ui::screenState.ScreenLines, kStatusLeft);
  ui::WriteAt(kStatusRightColumn, ui::screenState.ScreenLines, kStatusRight);
}

void ResetClock() {
  DrawZeroClock();
  // Tenths must be set before DrawTenths, which prints it. Scores and period are left alone.
  clockState.Tenths = ResetTenths();
  DrawTenths();
  ZeroClockDigits();
}

}  // namespace app
