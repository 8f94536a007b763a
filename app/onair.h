// The board as the program shows it, published for broadcast: every change
// of names, scores, period, clock, direction and buzzer, and a line for each
// game event.
#pragma once
#include <string_view>

namespace app {

struct OnAirState {
  bool BuzzerSounding = false;
  bool operator==(const OnAirState&) const = default;
};
extern OnAirState onAirState;

// Publishes the board as it stands now (nothing is sent when it is unchanged).
void PublishBoard(bool live = true);
// Publishes the board, then the event line.
void BoardEvent(std::string_view text);

}  // namespace app
