// The board as the program shows it, published for broadcast: every change
// of names, scores, period, clock, direction and buzzer, and a line for each
// game event.
#pragma once
#include <string>
#include <string_view>

namespace app {

struct OnAirState {
  bool BuzzerSounding = false;
  // The clock's first place shows its digit (a leading minute zero can be
  // blank on the page).
  bool MinuteTensShown = true;
  // The scoreboard was opened in this run: until then the board shows the
  // option file's names with 0 to 0.
  bool ScoreboardOpened = false;
  bool operator==(const OnAirState&) const = default;
};
extern OnAirState onAirState;

// Publishes the board as it stands now (nothing is sent when it is unchanged).
// Without listeners only the live mark is kept.
void PublishBoard(bool live = true);
// The board before the first scoreboard: the names now in the options, 0
// to 0, not live. Nothing once the scoreboard has been opened.
void PublishPreGameBoard();
// Publishes the board, then the event line.
void BoardEvent(std::string_view text);
// The event line alone: the game clock and text.
void GameEvent(std::string_view text);
// The event that names the teams: `teams "HOME" v "VISITORS"`, each name
// with " and \ escaped by a \.
std::string TeamsEvent();

}  // namespace app
