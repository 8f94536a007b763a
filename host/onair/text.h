// The board as text: JSON and the values of the feed files (UTF-8).
#pragma once
#include <string>

#include "pc/board.h"

namespace host::onair {

// One JSON object: "live" and every field by its name.
std::string BoardJson(const pc::board::Board& board);
// A field's value in UTF-8.
std::string FieldText(const pc::board::Field& field);

}  // namespace host::onair
