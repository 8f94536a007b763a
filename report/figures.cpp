#include "report/figures.h"

#include <algorithm>

namespace report {
namespace {

constexpr int kHome = 0, kVisitors = 1;

int Index(Side side) { return side == Side::kHome ? kHome : kVisitors; }

int Sign(int v) { return (v > 0) - (v < 0); }

// The run under way: a point extends it or starts another; a point taken
// away from its side shortens it; a reset ends it.
struct RunTracker {
  Run current, longest;
  void Point(const Event& e) {
    if (e.change > 0) {
      if (current.side != e.side || current.points == 0) current = {e.side, 0, &e, &e};
      ++current.points;
      current.to = &e;
      if (current.points > longest.points) longest = current;
    } else if (current.side == e.side && current.points > 0) {
      --current.points;
    }
  }
  void Reset() { current = {}; }
};

}  // namespace

bool ChangesScore(const Event& e) {
  return e.kind == Kind::kPoint || e.kind == Kind::kScoreReset || e.kind == Kind::kReset;
}

bool OnGameTime(const Game& game) { return game.gameTenths > 0; }

// A wall clock put back (summer time's end, a corrected clock) never
// takes the chart back before the start.
double ChartSeconds(const Game& game, const Event& e) {
  constexpr double kTenths = 10, kMs = 1000;
  if (OnGameTime(game)) return static_cast<double>(e.gameTenths) / kTenths;
  return static_cast<double>(std::max<std::int64_t>(0, e.wall.ms - game.start.ms)) / kMs;
}

double ChartLength(const Game& game) {
  constexpr double kTenths = 10, kMs = 1000;
  if (OnGameTime(game)) return static_cast<double>(game.gameTenths) / kTenths;
  double length = static_cast<double>(std::max<std::int64_t>(0, game.end.ms - game.start.ms)) / kMs;
  for (const Event& e : game.events) length = std::max(length, ChartSeconds(game, e));
  return length;
}

Figures FiguresOf(const Game& game) {
  Figures f;
  f.periodPoints.assign(game.periods.size(), {0, 0});
  RunTracker runs;
  int leader = 0;  // the side last ahead: 1 home, -1 visitors, 0 none yet
  int lastDiff = 0;
  for (const Event& e : game.events) {
    if (!ChangesScore(e)) continue;
    if (e.kind == Kind::kPoint) {
      if (e.segment >= 0 && e.segment < static_cast<int>(f.periodPoints.size())) {
        f.periodPoints[static_cast<std::size_t>(e.segment)]
                      [static_cast<std::size_t>(Index(e.side))] += e.change;
      }
      runs.Point(e);
    } else {
      runs.Reset();
      if (e.kind == Kind::kReset) leader = 0;
    }
    const int diff = e.home - e.visitors;
    const int ahead = Sign(diff);
    if (ahead != 0 && leader != 0 && ahead != leader) ++f.leadChanges;
    if (ahead != 0) leader = ahead;
    if (diff == 0 && lastDiff != 0 && e.home > 0) ++f.ties;
    lastDiff = diff;
    Lead& lead = f.largestLead[static_cast<std::size_t>(diff > 0 ? kHome : kVisitors)];
    const int size = diff > 0 ? diff : -diff;
    if (size > lead.points) lead = {size, &e};
  }
  f.longestRun = runs.longest;
  return f;
}

}  // namespace report
