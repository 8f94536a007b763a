// Every court under the prefix, as the broker tells of it: its last board,
// its status, the instance ids it publishes, and the state the wall shows.
// Plain data; the caller passes the time, so the rules can be tested
// without waiting.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wall {

using Clock = std::chrono::steady_clock;

// Nothing heard for this long from a court that is online: stale.
inline constexpr auto kStaleAfter = std::chrono::seconds(10);
// Two changes of the instance id within this long: two programs share the
// prefix.
inline constexpr auto kConflictWindow = std::chrono::seconds(15);

enum class Status : std::uint8_t { kUnknown, kOnline, kOffline };
enum class State : std::uint8_t { kLive, kStopped, kBetween, kStale, kOffline, kConflict };
std::string_view StateName(State state);

// The board's fields the wall shows.
struct Board {
  bool live = false;
  bool running = false;
  std::string homeName, visitorsName, home, visitors, clock, period;
  std::optional<std::int64_t> seq;
  std::string made;  // ISO 8601 UTC, when the court made it
  bool operator==(const Board&) const = default;
};
// A board's JSON as the court publishes it; nullopt when it is none.
std::optional<Board> ReadBoard(std::string_view json);

// A game that ended on a court: its final board.
struct Result {
  std::string closed;  // ISO 8601 UTC
  std::string court;   // the court's shown name
  std::string homeName, visitorsName, home, visitors, period, clock;
  std::string report;  // the court's report address, or ""
  bool operator==(const Result&) const = default;
};

struct Court {
  std::string id;  // the prefix's level
  std::optional<Board> board;
  Status status = Status::kUnknown;
  Clock::time_point heard{};  // the last board or instance id
  std::string instance;       // the last instance id
  std::deque<Clock::time_point> instanceChanges;
  std::string json;  // its entry but the state; made again after a change
};

// A name and a report address the courts file gives a court.
struct CourtInfo {
  std::string name;
  std::string report;
};

struct Courts {
  std::map<std::string, Court, std::less<>> byId;
  std::map<std::string, CourtInfo, std::less<>> info;  // from the courts file
  std::uint64_t version = 0;                           // grows with every change the wall shows
  std::vector<std::string> order;  // the ids as shown; empty after a court came or went
};

// What came from the broker. retained: a message the broker kept (old
// news at subscription). An empty payload clears what the broker kept.
void TakeBoard(Courts& courts, std::string_view id, std::string_view payload,
               Clock::time_point now);
// A game event; when it is the scoreboard's closing, the court's board
// (which the court sent before the event) is the game's result.
std::optional<Result> TakeEvent(Courts& courts, std::string_view id, std::string_view payload,
                                std::string_view wallTime);
void TakeStatus(Courts& courts, std::string_view id, std::string_view payload, bool retained,
                Clock::time_point now);
void TakeInstance(Courts& courts, std::string_view id, std::string_view payload, bool retained,
                  Clock::time_point now);

State StateOf(const Court& court, Clock::time_point now);
std::string ShownName(const Courts& courts, const Court& court);
// The courts in the order the wall shows them: by shown name, numbers in
// names compared as numbers.
std::vector<const Court*> Sorted(const Courts& courts);
// a before b by name, "court 2" before "court 10".
bool NameBefore(std::string_view a, std::string_view b);

// The courts as JSON (the page's data and /courts.json); what is kept of
// it is made again only for the courts that changed.
std::string CourtsJson(Courts& courts, Clock::time_point now);

}  // namespace wall
