// The little JSON the wall reads and writes: a board is one flat object of
// strings, numbers and flags (anything nested is skipped), and values go
// out escaped.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wall {

// A scalar of the object: its text (a string decoded, a number or a flag as
// written) and whether it was a string.
struct JsonValue {
  std::string text;
  bool string = false;
};
using JsonObject = std::map<std::string, JsonValue, std::less<>>;

// The top-level members of an object; nullopt when text is no JSON object.
std::optional<JsonObject> ParseObject(std::string_view text);

// text as a JSON string, quotes included.
std::string Quote(std::string_view text);

}  // namespace wall
