// The board's fields, each defined once: its name (the JSON key, the feed
// file's stem, the MQTT topic's last level and the pages' key), its kind,
// where it goes and what it means. The program builds the board from this
// table in its order; readers take a field by its id, as its kind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/board.h"

namespace pc::board {

enum class FieldId : std::uint8_t {
  kHomeName,
  kVisitorsName,
  kHome,
  kVisitors,
  kPeriod,
  kClock,
  kRunning,
  kDirection,
  kTenths,
  kBuzzer,
  kMinuteTensShown,
  kMainAttr,
  kHomeAttr,
  kVisitorsAttr,
  kStatusAttr,
  kPeriodAttr,
};

// How the home-automation discovery offers a field that has a topic.
enum class Sensor : std::uint8_t {
  kNone,
  kShown,     // a sensor shown and recorded by default
  kMeasured,  // the same, and a measurement (its history is a graph)
  kHidden,    // off until asked for (it would fill the history)
};

struct FieldInfo {
  FieldId id;
  std::string_view name;
  Kind kind;
  bool file;           // a feed file NAME.txt of its own
  std::uint8_t topic;  // its place among the MQTT field topics, from 1; 0: no topic
  Sensor sensor;
  std::string_view sensorName;
  std::string_view meaning;
};

// The board's own keys beside its fields: the live mark (also an MQTT
// topic), and a published board's stamp.
struct MarkSpec {
  std::string_view name;
  Kind kind;
  std::string_view meaning;
};
inline constexpr MarkSpec kMarks[] = {
    {"live", Kind::kFlag, "the program shows the board now"},
    {"seq", Kind::kNumber, "which board of the run it is"},
    {"made", Kind::kText, "the wall time it was made (ISO 8601, UTC, to the millisecond)"},
};
inline constexpr std::string_view kLiveKey = kMarks[0].name;
inline constexpr std::string_view kSeqKey = kMarks[1].name;
inline constexpr std::string_view kMadeKey = kMarks[2].name;

inline constexpr FieldInfo kFields[] = {
    {FieldId::kHomeName, "home-name", Kind::kText, true, 3, Sensor::kShown, "Home name",
     "the home team's name, padded with blanks as the page shows it"},
    {FieldId::kVisitorsName, "visitors-name", Kind::kText, true, 4, Sensor::kShown, "Visitors name",
     "the visitors' name, padded with blanks as the page shows it"},
    {FieldId::kHome, "home", Kind::kNumber, true, 1, Sensor::kMeasured, "Home score",
     "the home team's score"},
    {FieldId::kVisitors, "visitors", Kind::kNumber, true, 2, Sensor::kMeasured, "Visitors score",
     "the visitors' score"},
    {FieldId::kPeriod, "period", Kind::kNumber, true, 6, Sensor::kShown, "Period",
     "the period, the first one before the first game"},
    {FieldId::kClock, "clock", Kind::kText, true, 5, Sensor::kHidden, "Clock",
     "the game clock, MM:SS and .t while tenths show"},
    {FieldId::kRunning, "running", Kind::kFlag, false, 7, Sensor::kNone, "", "the game clock runs"},
    {FieldId::kDirection, "direction", Kind::kText, false, 0, Sensor::kNone, "",
     "the way the clock counts: up or down"},
    {FieldId::kTenths, "tenths", Kind::kFlag, false, 0, Sensor::kNone, "",
     "the clock shows tenths"},
    {FieldId::kBuzzer, "buzzer", Kind::kFlag, false, 0, Sensor::kNone, "", "the buzzer sounds"},
    {FieldId::kMinuteTensShown, "minute-tens-shown", Kind::kFlag, false, 0, Sensor::kNone, "",
     "the clock's first place shows (the page leaves a leading zero blank)"},
    {FieldId::kMainAttr, "main-attr", Kind::kNumber, false, 0, Sensor::kNone, "",
     "the page's text attribute: background, names and clock"},
    {FieldId::kHomeAttr, "home-attr", Kind::kNumber, false, 0, Sensor::kNone, "",
     "the text attribute of the home score"},
    {FieldId::kVisitorsAttr, "visitors-attr", Kind::kNumber, false, 0, Sensor::kNone, "",
     "the text attribute of the visitors' score"},
    {FieldId::kStatusAttr, "status-attr", Kind::kNumber, false, 0, Sensor::kNone, "",
     "the text attribute of the page's lines"},
    {FieldId::kPeriodAttr, "period-attr", Kind::kNumber, false, 0, Sensor::kNone, "",
     "the text attribute of the period"},
};
inline constexpr std::size_t kFieldCount = std::size(kFields);

constexpr const FieldInfo& Describe(FieldId id) { return kFields[static_cast<std::size_t>(id)]; }

namespace detail {
constexpr bool InIdOrder() {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (static_cast<std::size_t>(kFields[i].id) != i) return false;
  }
  return true;
}
// Lower-case letters and digits in words joined by '-': fit for a file, a
// topic level and a JSON key, and apart from the board's own keys.
constexpr bool PlainName(std::string_view n) {
  if (n.empty() || n.front() == '-' || n.back() == '-' || n.find("--") != n.npos) return false;
  for (char c : n) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  for (const auto& m : kMarks) {
    if (n == m.name) return false;
  }
  return true;
}
constexpr bool PlainUniqueNames() {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (!PlainName(kFields[i].name)) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (kFields[i].name == kFields[j].name) return false;
    }
  }
  return true;
}
}  // namespace detail
static_assert(detail::InIdOrder(), "kFields holds each FieldId at its own place");
static_assert(detail::PlainUniqueNames(), "each field has a plain name of its own");

// The field of the board with the id's name; none when the board lacks it.
const Field* Find(const Board& board, FieldId id);

// A field of the table with its value, for the program's board.
template <FieldId id>
requires(Describe(id).kind == Kind::kText) Field TextField(std::string value) {
  return {std::string(Describe(id).name), std::move(value), Kind::kText, Describe(id).file};
}
template <FieldId id>
requires(Describe(id).kind == Kind::kNumber) Field NumberField(int value) {
  return {std::string(Describe(id).name), std::to_string(value), Kind::kNumber, Describe(id).file};
}
template <FieldId id>
requires(Describe(id).kind == Kind::kFlag) Field FlagField(bool value) {
  return {std::string(Describe(id).name), value ? "true" : "false", Kind::kFlag, Describe(id).file};
}

// Reading a board: a text field's value in code page 437 ("" when the
// board lacks it), a number or a flag (none when the board lacks it or the
// value is not one).
std::optional<int> ReadNumber(const Field* field);
std::optional<bool> ReadFlag(const Field* field);

template <FieldId id>
requires(Describe(id).kind == Kind::kText) std::string TextOf(const Board& board) {
  const Field* f = Find(board, id);
  return f ? f->value : std::string();
}
template <FieldId id>
requires(Describe(id).kind == Kind::kNumber) std::optional<int> NumberOf(const Board& board) {
  return ReadNumber(Find(board, id));
}
template <FieldId id>
requires(Describe(id).kind == Kind::kFlag) std::optional<bool> FlagOf(const Board& board) {
  return ReadFlag(Find(board, id));
}

}  // namespace pc::board
