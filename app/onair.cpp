#include "app/onair.h"

#include <string>
#include <vector>

#include "app/clock.h"
#include "app/options.h"
#include "app/overlay_page.h"
#include "app/palette.h"
#include "app/scoreboard_page.h"
#include "pc/board.h"
#include "pc/state.h"
#include "ui/strings.h"

namespace app {

OnAirState onAirState;

namespace {

pc::StateRecord<OnAirState> record{"app/onair", onAirState};

// The overlay page is offered before any thread can ask for it.
const bool pageOffered = (pc::board::SetPage(kOverlayPage), true);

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
  std::string t = ui::IntToStr(MinuteTens) + ui::IntToStr(MinuteUnits) + ":" +
                  ui::IntToStr(SecondTens) + ui::IntToStr(SecondUnits);
  if (ShowTenths) {
    t += '.';
    t += ui::IntToStr(Tenths);
  }
  return t;
}

}  // namespace

void PublishBoard(bool live) {
  // The board is built only for someone to hear it: the running clock
  // publishes ten times a second.
  if (!pc::board::Listening()) return;
  std::vector<Field> f;
  f.reserve(14);
  f.push_back(Text("home-name", HomeTeamName(), true));
  f.push_back(Text("visitors-name", VisitorTeamName(), true));
  f.push_back(Number("home", HomeScore, true));
  f.push_back(Number("visitors", VisitorScore, true));
  f.push_back(Number("period", Period, true));
  f.push_back(Text("clock", ClockText(), true));
  f.push_back(Flag("running", ClockRunning));
  f.push_back(Text("direction", CountUp ? "up" : "down"));
  f.push_back(Flag("tenths", ShowTenths));
  f.push_back(Flag("buzzer", BuzzerSounding));
  f.push_back(Number("main-attr", MainAttr));
  f.push_back(Number("home-attr", HomeScoreAttr));
  f.push_back(Number("visitors-attr", VisitorScoreAttr));
  f.push_back(Number("status-attr", StatusAttr));
  pc::board::Publish(live, std::move(f));
}

void BoardEvent(std::string_view text) {
  if (!pc::board::Listening()) return;
  PublishBoard();
  pc::board::Event(ClockText() + "  " + std::string(text));
}

}  // namespace app
