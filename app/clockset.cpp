// Setting the clock: the arrow keys change the four digits one by one.
#include <array>
#include <string>

#include "app/clock.h"
#include "app/clockset.h"
#include "app/digits.h"
#include "app/onair.h"
#include "app/palette.h"
#include "app/scoreboard_page.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace app {

namespace {

// The current place is drawn light grey on black, whatever the palette.
constexpr Byte kSetClockAttr = 0x07;

// One digit that can be set. The pointer leads into clockState, so a change takes effect at once
// and there is no copy to cancel.
struct ClockPlace {
  std::int16_t* digit;
  Byte base;
  std::int16_t largest;
};

constexpr int kPlaceCount = 4;
constexpr int kLastPlace = kPlaceCount - 1;

constexpr std::string_view kSetStatus = "F1=Help Set Clock";
// As many blanks as kStatusRight has characters, so the quit hint is fully covered while the clock
// is being set.
constexpr Byte kSetStatusRightBlanks = 11;
// "F1=Help" fills columns 1 to 7 of kSetStatus; the 10 characters from column 8 are the part wiped
// on leaving.
constexpr Byte kStatusTailColumn = 8;
constexpr Byte kStatusTailBlanks = 10;
constexpr std::string_view kStatusRight = " Alt-X=Quit";

std::array<ClockPlace, kPlaceCount> Places() {
  return {{{&clockState.MinuteTens, kMinuteTensColumn, kMaxDigit},
           {&clockState.MinuteUnits, kMinuteUnitsColumn, kMaxDigit},
           {&clockState.SecondTens, kSecondTensColumn, kMaxSecondTens},
           {&clockState.SecondUnits, kSecondUnitsColumn, kMaxDigit}}};
}

void DrawPlace(const ClockPlace& place, Byte attr) {
  DrawClockDigit(place.base, attr, *place.digit);
}

// Each digit wraps within its own range and never carries into its neighbour: up from 9 gives 0,
// and down from 0 gives 5 in the tens of seconds.
void Step(const ClockPlace& place, bool up) {
  std::int16_t& d = *place.digit;
  if (up) {
    d = d == place.largest ? 0 : static_cast<std::int16_t>(d + 1);
  } else {
    d = d == 0 ? place.largest : static_cast<std::int16_t>(d - 1);
  }
  DrawPlace(place, kSetClockAttr);
  PublishBoard();
}

// Moves the highlight by delta places, staying within the four.
void Move(const std::array<ClockPlace, kPlaceCount>& places, int& current, int delta) {
  int next = current + delta;
  // At either end the move is ignored and the highlight stays where it is.
  if (next < 0 || next > kLastPlace) return;
  // The old place is repainted before current changes, otherwise its highlight would stay behind.
  DrawPlace(places[current], ui::paletteState.MainAttr);
  current = next;
  DrawPlace(places[current], kSetClockAttr);
}

}  // namespace

void SetClock() {
  ui::consoleState.TextAttr = ui::paletteState.StatusAttr;
  ui::WriteAt(1, ui::screenState.ScreenLines, kSetStatus);
  ui::WriteAt(kStatusRightColumn, ui::screenState.ScreenLines,
              std::string(kSetStatusRightBlanks, ' '));
  auto places = Places();
  // Starts on the rightmost digit, the units of seconds.
  int current = kLastPlace;
  DrawPlace(places[current], kSetClockAttr);
  for (;;) {
    const ui::Key key = ui::GetKey();
    if (ui::keyboardState.EscPressed) break;
    // The arrows and F1 are handled as extended keys; ordinary characters are dropped here.
    if (!key.Extended) continue;
    switch (ui::ScanOf(key.Code)) {
      case ui::Scan::kF1: ShowSetTimeHelp(); break;
      case ui::Scan::kUp: Step(places[current], true); break;
      case ui::Scan::kDown: Step(places[current], false); break;
      case ui::Scan::kLeft: Move(places, current, -1); break;
      case ui::Scan::kRight: Move(places, current, 1); break;
      default: break;
    }
  }
  DrawPlace(places[current], ui::paletteState.MainAttr);
  // Setting may have drawn a 0 in the leading place, so it is blanked again. This has to follow
  // the DrawPlace above, which could repaint that very digit.
  if (clockState.MinuteTens == 0)
    DrawBigDigit(kMinuteTensColumn, ui::paletteState.MainAttr, kBlankPattern);
  // ShowSetTimeHelp puts HelpAttr into TextAttr, so the status colour is chosen anew.
  ui::consoleState.TextAttr = ui::paletteState.StatusAttr;
  ui::WriteAt(kStatusTailColumn, ui::screenState.ScreenLines, std::string(kStatusTailBlanks, ' '));
  ui::WriteAt(kStatusRightColumn, ui::screenState.ScreenLines, kStatusRight);
  BoardEvent("clock set");
}

}  // namespace app
