#include "report/log.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "report/text.h"

namespace report {
namespace {

constexpr std::string_view kGap = "  ";  // between the columns of a line
constexpr std::size_t kWallLength = 23;  // "YYYY-MM-DD HH:MM:SS.mmm"
constexpr std::int64_t kTenthsPerMinute = 600;
constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kSecondsPerDay = 86400;

// The words a line of ours starts with: one that does not read as its kind
// is damaged, not a kind of line to skip.
constexpr std::array<std::string_view, 9> kOurWords = {
    "point", "period", "clock", "scoreboard", "teams", "buzzer", "reset", "home", "visitors"};

struct Phrase {
  std::string_view text;
  Kind kind;
  Side side;
};

constexpr std::array<Phrase, 11> kPhrases = {{
    {"clock started", Kind::kClockStarted, Side::kBoth},
    {"clock stopped", Kind::kClockStopped, Side::kBoth},
    {"clock ended", Kind::kClockEnded, Side::kBoth},
    {"clock set", Kind::kClockSet, Side::kBoth},
    {"clock reset", Kind::kClockReset, Side::kBoth},
    {"clock counts up", Kind::kCountsUp, Side::kBoth},
    {"clock counts down", Kind::kCountsDown, Side::kBoth},
    {"buzzer", Kind::kBuzzer, Side::kBoth},
    {"home score reset", Kind::kScoreReset, Side::kHome},
    {"visitors score reset", Kind::kScoreReset, Side::kVisitors},
    {"reset", Kind::kReset, Side::kBoth},
}};

constexpr std::string_view kOpened = "scoreboard opened";
constexpr std::string_view kClosed = "scoreboard closed";
constexpr std::string_view kTeams = "teams ";
constexpr std::string_view kPoint = "point ";
constexpr std::string_view kPeriod = "period ";

bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A number of at most 9 digits; -1 otherwise.
int Number(std::string_view s) {
  constexpr std::size_t kMaxDigits = 9;
  if (!Digits(s) || s.size() > kMaxDigits) return -1;
  return std::atoi(std::string(s).c_str());
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (the
// well-known days-from-civil reckoning: eras of 400 years, March first).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Where each figure of a wall time or a clock stands.
struct Place {
  std::size_t at, width;
};
constexpr Place kYear{0, 4}, kMonth{5, 2}, kDay{8, 2}, kHour{11, 2}, kMinute{14, 2}, kSecond{17, 2},
    kMilli{20, 3};
constexpr Place kDate{0, 10}, kTimeOfDay{11, 8};
constexpr Place kClockMinutes{0, 2}, kClockSeconds{3, 2}, kClockTenth{6, 1};
constexpr std::size_t kClockColon = 2, kClockPoint = 5;

int FieldOf(std::string_view s, Place p) { return Number(s.substr(p.at, p.width)); }

// "YYYY-MM-DD HH:MM:SS.mmm": d is a digit, the rest stand for themselves.
constexpr std::string_view kWallPattern = "dddd-dd-dd dd:dd:dd.ddd";

// The first n characters of s follow the pattern (s has at least n).
bool FollowsWallPattern(std::string_view s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const char want = kWallPattern[i];
    const bool ok = want == 'd' ? s[i] >= '0' && s[i] <= '9' : s[i] == want;
    if (!ok) return false;
  }
  return true;
}

// A line that stops inside its wall time or right after it: a write that
// was cut.
bool CutShort(std::string_view line) {
  return line.size() <= kWallLength + kGap.size() &&
         FollowsWallPattern(line, std::min(line.size(), kWallLength));
}

std::optional<WallTime> ReadWall(std::string_view s) {
  if (s.size() < kWallLength || !FollowsWallPattern(s, kWallLength)) return std::nullopt;
  s = s.substr(0, kWallLength);
  const int year = FieldOf(s, kYear), month = FieldOf(s, kMonth), day = FieldOf(s, kDay),
            hour = FieldOf(s, kHour), minute = FieldOf(s, kMinute), second = FieldOf(s, kSecond),
            ms = FieldOf(s, kMilli);
  constexpr int kMonths = 12, kDays = 31, kHours = 23, kMinutes = 59, kLeapSecond = 60;
  if (month < 1 || month > kMonths || day < 1 || day > kDays || hour > kHours ||
      minute > kMinutes || second > kLeapSecond) {
    return std::nullopt;
  }
  const std::int64_t days =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  constexpr std::int64_t kSecondsPerHour = 3600, kSecondsPerMinute = 60;
  const std::int64_t seconds =
      days * kSecondsPerDay + hour * kSecondsPerHour + minute * kSecondsPerMinute + second;
  return WallTime{std::string(s), seconds * kMsPerSecond + ms};
}

// One line taken apart: its wall time, its game clock ("" when it has
// none) and its text.
struct Parts {
  WallTime wall;
  std::string clock;
  std::string text;
};

// A line cut inside its game clock or right after it.
bool CutAfterWall(const Parts& p) {
  if (p.text.empty()) return true;
  return p.clock.empty() && p.text.find_first_not_of("0123456789:. ") == std::string::npos;
}

std::optional<Parts> Split(std::string_view line) {
  auto wall = ReadWall(line);
  if (!wall || line.substr(kWallLength, kGap.size()) != kGap) return std::nullopt;
  Parts p{*wall, {}, {}};
  std::string_view rest = line.substr(kWallLength + kGap.size());
  const auto gap = rest.find(kGap);
  if (gap != std::string_view::npos && ClockTenths(rest.substr(0, gap)) >= 0) {
    p.clock = std::string(rest.substr(0, gap));
    rest = rest.substr(gap + kGap.size());
  }
  p.text = std::string(rest);
  return p;
}

// `"NAME"` with \" and \\ inside; the rest of s after it.
std::optional<std::string> Quoted(std::string_view& s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '"') {
      s = s.substr(i + 1);
      return out;
    }
    if (s[i] == '\\' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return std::nullopt;
}

struct Teams {
  std::string home, visitors;
};

// `teams "HOME" v "VISITORS"`.
std::optional<Teams> ReadTeams(std::string_view s) {
  s.remove_prefix(kTeams.size());
  auto home = Quoted(s);
  constexpr std::string_view kVersus = " v ";
  if (!home || s.substr(0, kVersus.size()) != kVersus) return std::nullopt;
  s.remove_prefix(kVersus.size());
  auto visitors = Quoted(s);
  if (!visitors || !s.empty()) return std::nullopt;
  return Teams{*home, *visitors};
}

struct Point {
  Side side;
  int change, home, visitors;
};

// "point home +1, 3-2": the side, the change and the score after it.
std::optional<Point> ReadPoint(std::string_view s) {
  constexpr std::string_view kHome = "home ", kVisitors = "visitors ";
  constexpr std::string_view kGiven = "+1, ", kTaken = "-1, ";
  s.remove_prefix(kPoint.size());
  Point p{};
  if (s.starts_with(kHome)) {
    p.side = Side::kHome;
    s.remove_prefix(kHome.size());
  } else if (s.starts_with(kVisitors)) {
    p.side = Side::kVisitors;
    s.remove_prefix(kVisitors.size());
  } else {
    return std::nullopt;
  }
  if (s.starts_with(kGiven)) {
    p.change = 1;
  } else if (s.starts_with(kTaken)) {
    p.change = -1;
  } else {
    return std::nullopt;
  }
  s.remove_prefix(kGiven.size());
  const auto dash = s.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  p.home = Number(s.substr(0, dash));
  p.visitors = Number(s.substr(dash + 1));
  if (p.home < 0 || p.visitors < 0) return std::nullopt;
  return p;
}

// The text starts with one of our words, or is the start of one (a line
// cut inside its first word).
bool OurWord(std::string_view text) {
  const std::string_view word = text.substr(0, text.find(' '));
  for (std::string_view w : kOurWords) {
    if (word == w || (word == text && !word.empty() && w.starts_with(word))) return true;
  }
  return false;
}

// Builds the games line by line.
struct Reader {
  Log log;
  bool open = false;  // a game takes the lines
  bool running = false;
  std::int64_t lastClock = -1;

  Game& Current() { return log.games.back(); }

  void Damaged(int line, std::string text) { log.warnings.push_back({line, std::move(text)}); }

  void StartGame(const WallTime& wall, const Game* namesFrom = nullptr) {
    Game g;
    g.number = static_cast<int>(log.games.size()) + 1;
    if (namesFrom != nullptr) {
      g.homeName = namesFrom->homeName;
      g.visitorsName = namesFrom->visitorsName;
    }
    g.start = g.end = wall;
    log.games.push_back(std::move(g));
    open = true;
    running = false;
  }

  void EndGame(const WallTime& wall, bool closed) {
    Game& g = Current();
    g.end = wall;
    g.closed = closed;
    open = false;
  }

  // The game time that passed since the last line while the clock ran.
  void FollowClock(const std::string& clock) {
    const std::int64_t t = ClockTenths(clock);
    if (t < 0) return;
    if (running && lastClock >= 0)
      Current().gameTenths += t > lastClock ? t - lastClock : lastClock - t;
    lastClock = t;
  }

  void Add(const Parts& p, int line, Kind kind, Side side, int change = 0) {
    Game& g = Current();
    Event e;
    e.line = line;
    e.wall = p.wall;
    e.clock = p.clock;
    e.kind = kind;
    e.side = side;
    e.change = change;
    e.home = g.home;
    e.visitors = g.visitors;
    e.period = g.periods.back();
    e.segment = static_cast<int>(g.periods.size()) - 1;
    e.gameTenths = g.gameTenths;
    g.events.push_back(std::move(e));
    g.end = p.wall;
  }

  // A line of a game: the game it belongs to opens when none is.
  void GameLine(const Parts& p, int line, Kind kind, Side side) {
    if (!open) StartGame(p.wall, log.games.empty() ? nullptr : &Current());
    FollowClock(p.clock);
    Game& g = Current();
    switch (kind) {
      case Kind::kClockStarted: running = true; break;
      case Kind::kClockStopped:
      case Kind::kClockEnded: running = false; break;
      case Kind::kScoreReset: (side == Side::kHome ? g.home : g.visitors) = 0; break;
      case Kind::kReset:
        // The board starts again: a new game once this one had points.
        if (g.points > 0) {
          EndGame(p.wall, true);
          StartGame(p.wall, &Current());
          lastClock = ClockTenths(p.clock);
        }
        Current().home = Current().visitors = 0;
        if (Current().points > 0 || Current().periods.size() > 1) Current().periods.push_back(1);
        break;
      default: break;
    }
    Add(p, line, kind, side);
  }

  void PointLine(const Parts& p, int line, const Point& pt) {
    if (!open) StartGame(p.wall, log.games.empty() ? nullptr : &Current());
    FollowClock(p.clock);
    Game& g = Current();
    g.home = pt.home;
    g.visitors = pt.visitors;
    ++g.points;
    Add(p, line, Kind::kPoint, pt.side, pt.change);
  }

  void PeriodLine(const Parts& p, int line, int period) {
    if (!open) StartGame(p.wall, log.games.empty() ? nullptr : &Current());
    FollowClock(p.clock);
    Current().periods.push_back(period);
    Add(p, line, Kind::kPeriod, Side::kBoth);
  }

  void Opened(const Parts& p) {
    if (open) EndGame(Current().end, false);  // the program ended without closing it
    StartGame(p.wall);
    lastClock = ClockTenths(p.clock);
  }

  void Closed(const Parts& p) {
    if (!open) return;
    FollowClock(p.clock);
    EndGame(p.wall, true);
  }

  void TeamsLine(const Parts& p, const Teams& t) {
    if (!open) StartGame(p.wall);
    Current().homeName = t.home;
    Current().visitorsName = t.visitors;
  }

  // A line whose wall time and columns read: its kind.
  void Text(const Parts& p, int line) {
    const std::string& t = p.text;
    if (t == kClosed) return Closed(p);
    if (p.clock.empty()) {
      if (OurWord(t)) Damaged(line, "no game clock");
      return;
    }
    if (t == kOpened) return Opened(p);
    for (const Phrase& phrase : kPhrases) {
      if (t == phrase.text) return GameLine(p, line, phrase.kind, phrase.side);
    }
    if (t.starts_with(kPoint)) {
      if (auto pt = ReadPoint(t)) return PointLine(p, line, *pt);
      return Damaged(line, "a point that does not read");
    }
    if (t.starts_with(kPeriod)) {
      const int n = Number(std::string_view(t).substr(kPeriod.size()));
      if (n >= 0) return PeriodLine(p, line, n);
      return Damaged(line, "a period that does not read");
    }
    if (t.starts_with(kTeams)) {
      if (auto teams = ReadTeams(t)) return TeamsLine(p, *teams);
      return Damaged(line, "team names that do not read");
    }
    if (OurWord(t)) Damaged(line, "an event that does not read");
  }
};

}  // namespace

std::int64_t ClockTenths(std::string_view c) {
  constexpr std::size_t kShort = 5, kLong = 7;  // "MM:SS", "MM:SS.t"
  if ((c.size() != kShort && c.size() != kLong) || c[kClockColon] != ':') return -1;
  if (c.size() == kLong && c[kClockPoint] != '.') return -1;
  const int minutes = FieldOf(c, kClockMinutes), seconds = FieldOf(c, kClockSeconds);
  const int tenths = c.size() == kLong ? FieldOf(c, kClockTenth) : 0;
  constexpr int kSecondsMax = 59;
  if (minutes < 0 || seconds < 0 || seconds > kSecondsMax || tenths < 0) return -1;
  constexpr std::int64_t kTenthsPerSecond = 10;
  return minutes * kTenthsPerMinute + seconds * kTenthsPerSecond + tenths;
}

std::string WallDate(const WallTime& w) {
  return std::string(std::string_view(w.text).substr(kDate.at, kDate.width));
}

std::string WallClock(const WallTime& w) {
  return std::string(std::string_view(w.text).substr(kTimeOfDay.at, kTimeOfDay.width));
}

Log ReadLog(std::string_view text) {
  Reader r;
  int number = 0;
  int good = 0;
  bool any = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.find_first_not_of(' ') == std::string_view::npos) continue;
    any = true;
    const std::string line = ValidUtf8(raw);
    auto parts = Split(line);
    if (!parts) {
      r.Damaged(number, CutShort(line) ? "cut short" : "not a line of the log");
      continue;
    }
    if (CutAfterWall(*parts)) {
      r.Damaged(number, "cut short");
      continue;
    }
    ++good;
    r.Text(*parts, number);
  }
  r.log.isLog = good > 0 || !any;
  if (!r.log.isLog) r.log.warnings.clear();
  return r.log;
}

}  // namespace report
