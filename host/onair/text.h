// The board as text: JSON, the values of the feed files and the event
// lines (UTF-8).
#pragma once
#include <string>
#include <string_view>

#include "pc/board.h"

namespace host::onair {

// One JSON object: "live" and every field by its name.
std::string BoardJson(const pc::board::Board& board);
// A UTF-8 text as a JSON string, quotes and all.
std::string JsonString(std::string_view utf8);
// An event's line: "YYYY-MM-DD HH:MM:SS.mmm  " (local wall time) and the
// event's text in UTF-8.
std::string EventLine(std::string_view text);
// A field's value in UTF-8.
std::string FieldText(const pc::board::Field& field);

}  // namespace host::onair
