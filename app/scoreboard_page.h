// The scoreboard page: game state, layout, and drawing the whole page.
#pragma once
#include <cstdint>

#include "pc/types.h"

namespace app {

using pc::Byte;

struct PageState {
  // Game state, shown while the scoreboard runs.
  std::int16_t Period = 0;  // 0 to 4
  std::int16_t HomeScore = 0;
  std::int16_t VisitorScore = 0;
  bool operator==(const PageState&) const = default;
};
extern PageState pageState;

// The two teams.
enum class Side { kHome, kVisitors };

// The three places show at most this.
inline constexpr std::int16_t kMaxScore = 999;

// Base columns of the score places (score-size digits, rows 1-5).
inline constexpr Byte kHomeHundredsColumn = 14;
inline constexpr Byte kHomeUnitsColumn = 30;
inline constexpr Byte kVisitorHundredsColumn = 54;
inline constexpr Byte kVisitorUnitsColumn = 70;

// Base columns of the clock places (clock-size digits, rows 8-22).
inline constexpr Byte kMinuteTensColumn = 3;
inline constexpr Byte kMinuteUnitsColumn = 19;
inline constexpr Byte kSecondTensColumn = 41;
inline constexpr Byte kSecondUnitsColumn = 57;

// Status line pieces on the last row.
inline constexpr Byte kStatusRightColumn = 69;

// Writes "." and Tenths at column 76, row 22 when ShowTenths is on.
void DrawTenths();
// Period 1 after 4, else the next; its mark on the status line.
void NextPeriod();
// Resets the game to period 1, 00 to 00, 00:00 and draws the page. Opens
// the full-screen window unless redraw (Ctrl-R draws over the open one).
void DrawScoreboard(bool redraw);
// Clock back to 00:00 with all four digits shown.
void ResetClock();
// Base column of a side's units place: 30 for home, 70 for the visitors.
Byte UnitsColumn(Side side);
// The side's score: HomeScore or VisitorScore.
std::int16_t& ScoreOf(Side side);
// Draws the three places of a side's score in its color.
void DrawScore(Side side, std::int16_t score);

}  // namespace app
