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
std::string ClockText(const ClockState& c) {
  std::string t = ui::IntToStr(c.MinuteTens) + ui::IntToStr(c.MinuteUnits) + ":" +
                  ui::IntToStr(c.SecondTens) + ui::IntToStr(c.SecondUnits);
  if (optionsState.ShowTenths) t += "." + ui::IntToStr(c.Tenths);
  return t;
}
std::string ClockText() { return ClockText(clockState); }

// What the board shows of the game.
struct Game {
  std::int16_t home = 0, visitors = 0, period = 0;
  std::string clock;
  bool running = false;
  bool buzzer = false;
  BoardAttrs look;
};

void Publish(bool live, const Game& g) {
  std::vector<Field> f;
  f.reserve(14);
  f.push_back(Text("home-name", HomeTeamName(), true));
  f.push_back(Text("visitors-name", VisitorTeamName(), true));
  f.push_back(Number("home", g.home, true));
  f.push_back(Number("visitors", g.visitors, true));
  f.push_back(Number("period", g.period, true));
  f.push_back(Text("clock", g.clock, true));
  f.push_back(Flag("running", g.running));
  f.push_back(Text("direction", optionsState.CountUp ? "up" : "down"));
  f.push_back(Flag("tenths", optionsState.ShowTenths));
  f.push_back(Flag("buzzer", g.buzzer));
  f.push_back(Number("main-attr", g.look.main));
  f.push_back(Number("home-attr", g.look.home));
  f.push_back(Number("visitors-attr", g.look.visitors));
  f.push_back(Number("status-attr", g.look.status));
  pc::board::Publish(live, std::move(f));
}

}  // namespace

void PublishBoard(bool live) {
  onAirState.GameShown = true;
  // The board is built only for someone to hear it: the running clock
  // publishes ten times a second. The live mark is kept all the same: the
  // front ends read it.
  if (!pc::board::Listening()) return pc::board::SetLive(live);
  Publish(live, {pageState.HomeScore, pageState.VisitorScore, pageState.Period, ClockText(),
                 clockState.ClockRunning, onAirState.BuzzerSounding, CurrentBoardAttrs()});
}

void PublishOpeningBoard() {
  if (!pc::board::Listening() || onAirState.GameShown) return;
  // As RunScoreboard and DrawScoreboard set the game up.
  ClockState start;
  start.Tenths = 0;
  constexpr std::int16_t kFirstPeriod = 1;
  Publish(false, {0, 0, kFirstPeriod, ClockText(start), false, false,
                  ScoreboardAttrs(ui::screenState.ColorDisplay)});
}

void BoardEvent(std::string_view text) {
  PublishBoard();
  if (!pc::board::Listening()) return;
  pc::board::Event(ClockText() + "  " + std::string(text));
}

}  // namespace app
