// The game log read back: its lines (README "The game log") as games, each
// from "scoreboard opened" to "scoreboard closed", with the score, the
// period and the game time played after every event.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace report {

enum class Side { kHome, kVisitors, kBoth };

enum class Kind {
  kPoint,       // a point given (+1) or taken away (-1)
  kScoreReset,  // one side's score back to 0
  kReset,       // the whole board back to 0 to 0, period 1
  kPeriod,
  kClockStarted,
  kClockStopped,
  kClockEnded,
  kClockSet,
  kClockReset,
  kCountsUp,
  kCountsDown,
  kBuzzer,
};

// A wall time as the log writes it, "YYYY-MM-DD HH:MM:SS.mmm" (local time).
struct WallTime {
  std::string text;
  std::int64_t ms = 0;  // since 1970-01-01 00:00 of the same clock
};

struct Event {
  int line = 0;  // in the file, from 1
  WallTime wall;
  std::string clock;            // the game clock as shown, "MM:SS" or "MM:SS.t"
  std::int64_t gameTenths = 0;  // game time played when it happened
  Kind kind = Kind::kPoint;
  Side side = Side::kHome;
  int change = 0;              // +1 or -1 for a point
  int home = 0, visitors = 0;  // the score after it
  int period = 1;              // the period shown after it
  int segment = 0;             // which period of the game (0, 1, ...), in order
};

struct Game {
  int number = 0;                                            // from 1, in the order of the log
  std::string homeName = "Home", visitorsName = "Visitors";  // UTF-8
  WallTime start, end;  // the opening line and the closing (or last) line
  bool closed = false;  // ended by "scoreboard closed"
  std::vector<Event> events;
  std::vector<int> periods = {1};  // the period number of each segment
  int home = 0, visitors = 0;      // the final score
  std::int64_t gameTenths = 0;     // game time played
  int points = 0;                  // point lines (+1 and -1)
};

struct Warning {
  int line = 0;
  std::string text;
};

struct Log {
  std::vector<Game> games;
  std::vector<Warning> warnings;  // damaged lines, skipped
  bool isLog = true;              // false: no line of the text is a log line
};

// Reads a whole log. Lines of kinds it does not know are skipped in
// silence; damaged lines are skipped with a warning. A text that is not
// empty and holds no log line at all is no log.
Log ReadLog(std::string_view text);

// "YYYY-MM-DD" and "HH:MM:SS" of a wall time.
std::string WallDate(const WallTime& w);
std::string WallClock(const WallTime& w);

// "MM:SS" or "MM:SS.t" as tenths; -1 when it is neither.
std::int64_t ClockTenths(std::string_view clock);

}  // namespace report
