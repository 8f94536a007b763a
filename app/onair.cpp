#include "app/onair.h"

#include <string>
#include <vector>

#include "app/clock.h"
#include "app/options.h"
#include "app/palette.h"
#include "app/scoreboard_page.h"
#include "pc/board.h"
#include "pc/board_fields.h"
#include "pc/state.h"
#include "ui/screen.h"
#include "ui/strings.h"

namespace app {

OnAirState onAirState;

namespace {

pc::StateRecord<OnAirState> record{"app/onair", onAirState};

using pc::board::Field;
using pc::board::FieldId;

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

// The value of the board's field id now.
Field FieldNow(FieldId id, const BoardColors& colors) {
  using namespace pc::board;
  using enum FieldId;
  switch (id) {
    case kHomeName: return TextField<kHomeName>(HomeTeamName());
    case kVisitorsName: return TextField<kVisitorsName>(VisitorTeamName());
    case kHome: return NumberField<kHome>(pageState.HomeScore);
    case kVisitors: return NumberField<kVisitors>(pageState.VisitorScore);
    // Before the first game the board shows the period it will open with.
    case kPeriod: return NumberField<kPeriod>(onAirState.ScoreboardOpened ? pageState.Period : 1);
    case kClock: return TextField<kClock>(ClockText());
    case kRunning: return FlagField<kRunning>(clockState.ClockRunning);
    case kDirection: return TextField<kDirection>(optionsState.CountUp ? "up" : "down");
    case kTenths: return FlagField<kTenths>(optionsState.ShowTenths);
    case kBuzzer: return FlagField<kBuzzer>(onAirState.BuzzerSounding);
    case kMinuteTensShown: return FlagField<kMinuteTensShown>(onAirState.MinuteTensShown);
    case kMainAttr: return NumberField<kMainAttr>(colors.main);
    case kHomeAttr: return NumberField<kHomeAttr>(colors.home);
    case kVisitorsAttr: return NumberField<kVisitorsAttr>(colors.visitors);
    case kStatusAttr: return NumberField<kStatusAttr>(colors.status);
    case kPeriodAttr: return NumberField<kPeriodAttr>(colors.selected);
  }
  return {};
}

}  // namespace

void PublishBoard(bool live) {
  // The board is built only for someone to hear it: the running clock
  // publishes ten times a second. The live mark is kept all the same: the
  // front ends read it.
  if (!pc::board::Listening()) return pc::board::SetLive(live);
  // Always the scoreboard page's colors: before the first game the menus'
  // palette is in force, which the board never shows.
  const BoardColors colors = ScoreboardColors(ui::screenState.ColorDisplay);
  std::vector<Field> fields;
  fields.reserve(pc::board::kFieldCount);
  for (const auto& info : pc::board::kFields) fields.push_back(FieldNow(info.id, colors));
  pc::board::Publish(live, std::move(fields));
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
