/*
 * Finds a board's field by its table name and parses its text, giving nothing for a missing field
 * or malformed value.
 */
#include "pc/board_fields.h"

#include <charconv>

namespace pc::board {

const Field* Find(const Board& board, FieldId id) {
  const std::string_view name = Describe(id).name;
  // The program's board holds the fields in the table's order.
  const auto at = static_cast<std::size_t>(id);
  // When the field sits elsewhere, this check fails and the search by name follows.
  if (at < board.fields.size() && board.fields[at].name == name) return &board.fields[at];
  for (const auto& f : board.fields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

std::optional<int> ReadNumber(const Field* field) {
  if (!field) return std::nullopt;
  const std::string& v = field->value;
  int n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole value must parse: "12" gives 12, while "12x", "" and numbers beyond int give none.
  if (ec != std::errc{} || end != v.data() + v.size()) return std::nullopt;
  return n;
}

std::optional<bool> ReadFlag(const Field* field) {
  if (!field) return std::nullopt;
  if (field->value == "true") return true;
  if (field->value == "false") return false;
  return std::nullopt;
}

}  // namespace pc::board
