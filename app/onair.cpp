#include "app/onair.h"

#include <string>
#include <vector>

#include "app/clock.h"
#include "app/options.h"
#include "app/palette.h"
#include "app/scoreboard_page.h"
#include "pc/board.h"
#include "pc/state.h"
#include "ui/screen.h"
#include "ui/strings.h"

namespace app {

OnAirState onAirState;

namespace {

pc::StateRecord<OnAirState> record{"app/onair", onAirState};

using pc::board::Field;
using pc::board::Kind;

Field Text(std::string name, std::string value, bool file = false) {
  return {std::move(name), std::move(value), Kind::kText, file};
}
Field Number(std::string name, int value, bool file = false) {
  return {std::move(name), std::to_string(value), Kind::kNumber, file};
}
Field Flag(std::string name, bool value) {
  return {std::move(name), value ? "true" : "false", Kind::kFlag, false};
}

// "MM:SS", with ".t" while tenths are shown.
std::string ClockText() {
  std::string t = ui::IntToStr(clockState.MinuteTens) + ui::IntToStr(clockState.MinuteUnits) + ":" +
                  ui::IntToStr(clockState.SecondTens) + ui::IntToStr(clockState.SecondUnits);
  if (optionsState.ShowTenths) {
    t += '.';
    t += ui::IntToStr(clockState.Tenths);
  }
  return t;
}

}  // namespace

void PublishBoard(bool live) {
  // The board is built only for someone to hear it: the running clock
  // publishes ten times a second. The live mark is kept all the same: the
  // front ends read it.
  if (!pc::board::Listening()) return pc::board::SetLive(live);
  std::vector<Field> f;
  f.reserve(16);
  f.push_back(Text("home-name", HomeTeamName(), true));
  f.push_back(Text("visitors-name", VisitorTeamName(), true));
  f.push_back(Number("home", pageState.HomeScore, true));
  f.push_back(Number("visitors", pageState.VisitorScore, true));
  // Before the first game the board shows the period it will open with.
  f.push_back(Number("period", onAirState.ScoreboardOpened ? pageState.Period : 1, true));
  f.push_back(Text("clock", ClockText(), true));
  f.push_back(Flag("running", clockState.ClockRunning));
  f.push_back(Text("direction", optionsState.CountUp ? "up" : "down"));
  f.push_back(Flag("tenths", optionsState.ShowTenths));
  f.push_back(Flag("buzzer", onAirState.BuzzerSounding));
  f.push_back(Flag("minute-tens-shown", onAirState.MinuteTensShown));
  // Always the scoreboard page's colors: before the first game the menus'
  // palette is in force, which the board never shows.
  const BoardColors colors = ScoreboardColors(ui::screenState.ColorDisplay);
  f.push_back(Number("main-attr", colors.main));
  f.push_back(Number("home-attr", colors.home));
  f.push_back(Number("visitors-attr", colors.visitors));
  f.push_back(Number("status-attr", colors.status));
  f.push_back(Number("period-attr", colors.selected));
  pc::board::Publish(live, std::move(f));
}

void PublishPreGameBoard() {
  if (!onAirState.ScoreboardOpened) PublishBoard(false);
}

void BoardEvent(std::string_view text) {
  PublishBoard();
  GameEvent(text);
}

void GameEvent(std::string_view text) {
  if (!pc::board::Listening()) return;
  pc::board::Event(ClockText() + "  " + std::string(text));
}

std::string TeamsEvent() {
  auto quoted = [](const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out + '"';
  };
  return "teams " + quoted(HomeTeamName()) + " v " + quoted(VisitorTeamName());
}

}  // namespace app
