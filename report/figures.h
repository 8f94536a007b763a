// The figures people ask for of a game: points per period, lead changes,
// times tied, the largest leads and the longest run of unanswered points.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "report/log.h"

namespace report {

struct Run {
  Side side = Side::kBoth;  // kBoth: no point was scored
  int points = 0;
  const Event* from = nullptr;  // its first point
  const Event* to = nullptr;    // its last point
};

struct Lead {
  int points = 0;
  const Event* at = nullptr;  // where it was first reached
};

struct Figures {
  // Points given less points taken away, by period of the game (the
  // segments of Game::periods), home then visitors.
  std::vector<std::array<int, 2>> periodPoints;
  int leadChanges = 0;              // the side ahead changed
  int ties = 0;                     // the score became level (0 to 0 at the start not counted)
  std::array<Lead, 2> largestLead;  // home, visitors
  Run longestRun;
};

Figures FiguresOf(const Game& game);

// Where a score changes: a point or a reset.
bool ChangesScore(const Event& e);

// The chart's time: game time where the clock ran in the game, else the
// wall time since the game opened.
bool OnGameTime(const Game& game);
// Seconds from the start on the chart's time.
double ChartSeconds(const Game& game, const Event& e);
// The length of the chart's time, in seconds.
double ChartLength(const Game& game);

}  // namespace report
