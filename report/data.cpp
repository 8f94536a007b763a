// The points as data: CSV (a row for each) and JSON Lines (a document for
// each game). Both formats are documented in the README; keep them so.
#include "report/figures.h"
#include "report/report.h"
#include "report/text.h"

namespace report {
namespace {

// CsvReport joins its fields in this order, so a column added or moved here has to be added or
// moved there too.
constexpr std::string_view kCsvHeader =
    "game,wall_time,game_clock,period,side,change,home,visitors,game_time\n";

std::string SideName(Side side) {
  switch (side) {
    case Side::kHome: return "home";
    case Side::kVisitors: return "visitors";
    case Side::kBoth: break;
  }
  return "both";
}

bool IsRow(const Event& e) { return ChangesScore(e); }

std::string Change(const Event& e) {
  // A score reset and a board reset both read "reset"; the side tells them apart, home or visitors
  // for the one, both for the other.
  if (e.kind != Kind::kPoint) return "reset";
  return e.change > 0 ? "+1" : "-1";
}

// Game time played, in seconds with tenths.
std::string Seconds(std::int64_t tenths) {
  constexpr std::int64_t kPerSecond = 10;
  // The rest after whole seconds is a single digit, so 754 gives 75.4 and 600 gives 60.0. The
  // tenths must not be negative.
  return std::to_string(tenths / kPerSecond) + "." + std::to_string(tenths % kPerSecond);
}

std::string PointJson(const Event& e) {
  return "{\"wall_time\":" + Json(e.wall.text) + ",\"game_clock\":" + Json(e.clock) +
         ",\"period\":" + std::to_string(e.period) + ",\"side\":" + Json(SideName(e.side)) +
         ",\"change\":" + Json(Change(e)) + ",\"home\":" + std::to_string(e.home) +
         ",\"visitors\":" + std::to_string(e.visitors) + ",\"game_time\":" + Seconds(e.gameTenths) +
         "}";
}

std::string GameJson(const Game& g) {
  const Figures f = FiguresOf(g);
  std::string out =
      "{\"game\":" + std::to_string(g.number) + ",\"home\":{\"name\":" + Json(g.homeName) +
      ",\"score\":" + std::to_string(g.home) + "},\"visitors\":{\"name\":" + Json(g.visitorsName) +
      ",\"score\":" + std::to_string(g.visitors) + "},\"start\":" + Json(g.start.text) +
      ",\"end\":" + Json(g.end.text) + ",\"closed\":" + (g.closed ? "true" : "false") +
      ",\"game_time\":" + Seconds(g.gameTenths) + ",\"periods\":[";
  for (std::size_t i = 0; i < g.periods.size(); ++i) {
    // FiguresOf sizes periodPoints from g.periods, so one index serves both. Each period line adds
    // an entry, so a period number can come twice.
    out += std::string(i ? "," : "") + "{\"period\":" + std::to_string(g.periods[i]) +
           ",\"home\":" + std::to_string(f.periodPoints[i][0]) +
           ",\"visitors\":" + std::to_string(f.periodPoints[i][1]) + "}";
  }
  // A side never ahead has a largest lead of 0, and a game without a point given has null for the
  // side of its run.
  out += "],\"lead_changes\":" + std::to_string(f.leadChanges) +
         ",\"times_tied\":" + std::to_string(f.ties) +
         ",\"largest_lead\":{\"home\":" + std::to_string(f.largestLead[0].points) +
         ",\"visitors\":" + std::to_string(f.largestLead[1].points) +
         "},\"longest_run\":{\"side\":" +
         (f.longestRun.points ? Json(SideName(f.longestRun.side)) : std::string("null")) +
         ",\"points\":" + std::to_string(f.longestRun.points) + "},\"points\":[";
  bool first = true;
  for (const Event& e : g.events) {
    // The comma hangs on the first row written, not the first event, since clock and period events
    // may be skipped before it.
    if (!IsRow(e)) continue;
    out += std::string(first ? "" : ",") + PointJson(e);
    first = false;
  }
  return out + "]}\n";
}

}  // namespace

std::string CsvReport(const Log& log) {
  std::string out(kCsvHeader);
  for (const Game& g : log.games) {
    for (const Event& e : g.events) {
      if (!IsRow(e)) continue;
      // The fields go without quotes: ReadLog lets only digits and marks other than a comma into
      // the wall time and the clock. A board reset after points stands as the first row of the
      // next game, with the score at 0 to 0.
      out += std::to_string(g.number) + ',' + e.wall.text + ',' + e.clock + ',' +
             std::to_string(e.period) + ',' + SideName(e.side) + ',' + Change(e) + ',' +
             std::to_string(e.home) + ',' + std::to_string(e.visitors) + ',' +
             Seconds(e.gameTenths) + '\n';
    }
  }
  return out;
}

std::string JsonReport(const Log& log) {
  std::string out;
  // A log without games gives an empty text, as there is no header here.
  for (const Game& g : log.games) out += GameJson(g);
  return out;
}

}  // namespace report
