// The board as text: JSON, the values of the feed files and the event
// lines (UTF-8).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/board.h"

namespace host::onair {

// Which board of the run it is, and the wall time it was made (ISO 8601,
// UTC, to the millisecond).
struct BoardStamp {
  std::uint64_t seq = 0;
  std::string made;
};
// The wall time now as BoardStamp::made has it.
std::string MadeNow();
// One JSON object: "live", "seq" and "made" where stamped, and every field
// by its name.
std::string BoardJson(const pc::board::Board& board, const BoardStamp* stamp = nullptr);
// The heartbeat's JSON: the last board's seq and made (null before any).
std::string StampJson(const BoardStamp& stamp);
// A UTF-8 text as a JSON string, quotes and all.
std::string JsonString(std::string_view utf8);
// An event's line: "YYYY-MM-DD HH:MM:SS.mmm  " (local wall time) and the
// event's text in UTF-8.
std::string EventLine(std::string_view text);
// A field's value in UTF-8.
std::string FieldText(const pc::board::Field& field);

}  // namespace host::onair
