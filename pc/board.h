// The board channel: the program publishes what it shows as named fields
// and a line for each game event; a front end's services (files, a web
// page, a log) listen. The channel knows neither side: fields are names and
// values in code page 437, made and read by the table of the board's
// fields (pc/board_fields.h).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::board {

enum class Kind : std::uint8_t { kText, kNumber, kFlag };

struct Field {
  std::string name;
  std::string value;  // decimal for numbers, "true"/"false" for flags
  Kind kind = Kind::kText;
  bool file = false;  // offered to text sources as a file of its own
  bool operator==(const Field&) const = default;
};

struct Board {
  bool live = false;  // the program shows the board now
  std::vector<Field> fields;
  std::uint64_t version = 0;  // grows with every change
  bool operator==(const Board&) const = default;
};

struct ChannelState {
  Board board;
  bool operator==(const ChannelState&) const = default;
};
extern ChannelState channelState;

// Replaces the board; listeners hear of it only when something differs.
void Publish(bool live, std::vector<Field> fields);
// Keeps the fields and changes only the live mark.
void SetLive(bool live);
// A game event (one line of text, no line break).
void Event(std::string_view text);
const Board& Current();

// Listeners run in the program's thread, right after the change.
using BoardListener = std::function<void(const Board&)>;
using EventListener = std::function<void(const Board&, std::string_view)>;
// Someone listens: without listeners publishing can be skipped.
bool Listening();
// Adds listeners; the returned number removes them again.
int Listen(BoardListener onBoard, EventListener onEvent);
void Unlisten(int id);

}  // namespace pc::board
