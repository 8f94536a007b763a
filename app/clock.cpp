// Clock state, reading the DOS time, and one step of the clock.
#include "app/clock.h"

#include "app/digits.h"
#include "app/keyloop.h"
#include "app/onair.h"
#include "app/options.h"
#include "app/palette.h"
#include "app/scoreboard_page.h"
#include "pc/state.h"

namespace app {

ClockState clockState;

namespace {
pc::StateRecord<ClockState> record{"app/clock", clockState};

constexpr std::int16_t kHundredthsPerTenth = 10;

void AddSecond() {
  if (SecondUnits != kMaxDigit) {
    ++SecondUnits;
    return;
  }
  SecondUnits = 0;
  if (SecondTens != kMaxSecondTens) {
    ++SecondTens;
    return;
  }
  SecondTens = 0;
  if (MinuteUnits != kMaxDigit) {
    ++MinuteUnits;
    return;
  }
  MinuteUnits = 0;
  ++MinuteTens;
}

void TakeSecond() {
  if (SecondUnits != 0) {
    --SecondUnits;
    return;
  }
  SecondUnits = kMaxDigit;
  if (SecondTens != 0) {
    --SecondTens;
    return;
  }
  SecondTens = kMaxSecondTens;
  if (MinuteUnits != 0) {
    --MinuteUnits;
    return;
  }
  MinuteUnits = kMaxDigit;
  --MinuteTens;
}

void RedrawPlace(Byte base, std::int16_t value, int drawn) {
  if (DrawnDigits[drawn] == value) return;
  DrawClockDigit(base, MainAttr, value);
  DrawnDigits[drawn] = value;
}

void RedrawChangedPlaces() {
  RedrawPlace(kMinuteTensColumn, MinuteTens, kDrawnMinuteTens);
  RedrawPlace(kMinuteUnitsColumn, MinuteUnits, kDrawnMinuteUnits);
  RedrawPlace(kSecondTensColumn, SecondTens, kDrawnSecondTens);
  RedrawPlace(kSecondUnitsColumn, SecondUnits, kDrawnSecondUnits);
}

// The tenth figure changed since lastTenth (which is then updated).
bool NextTenth(std::int16_t& lastTenth) {
  std::int16_t index = DosTenth();
  if (index == lastTenth) return false;
  lastTenth = index;
  return true;
}

}  // namespace

std::int16_t DosTenth() {
  return static_cast<std::int16_t>(DosTime.hundredths / kHundredthsPerTenth);
}

std::int16_t ResetTenths() { return ShowTenths ? 0 : kMaxDigit; }

void RememberDrawnDigits() {
  DrawnDigits = {MinuteTens, MinuteUnits, SecondTens, SecondUnits, Tenths};
}

void ReadClock() {
  pc::Word previous = DosTime.hundredths;
  DosTime = pc::GetTime();
  if (ScoreLockout > 0 && DosTime.hundredths != previous) --ScoreLockout;
}

bool ClockAtZero() {
  bool digitsZero = MinuteTens == 0 && MinuteUnits == 0 && SecondTens == 0 && SecondUnits == 0;
  return digitsZero && (!ShowTenths || Tenths == 0);
}

bool ClockAtMax() {
  return MinuteTens == kMaxDigit && MinuteUnits == kMaxDigit &&
         SecondTens == kMaxSecondTens && SecondUnits == kMaxDigit && Tenths == kMaxDigit;
}

void TickUp(std::int16_t& lastTenth, bool& stop) {
  if (NextTenth(lastTenth)) {
    if (Tenths >= 0 && Tenths < kMaxDigit) {
      ++Tenths;
      DrawTenths();
      if (ClockAtMax()) stop = true;
    } else if (Tenths == kMaxDigit) {
      Tenths = 0;
      DrawTenths();
      AddSecond();
      RedrawChangedPlaces();
    }
    PublishBoard();
  }
  PollShiftScoring();
}

void TickDown(std::int16_t& lastTenth, bool& stop) {
  if (NextTenth(lastTenth)) {
    if (Tenths > 0 && Tenths <= kMaxDigit) {
      --Tenths;
      DrawTenths();
      if (ClockAtZero()) stop = true;
    } else if (Tenths == 0) {
      Tenths = kMaxDigit;
      DrawTenths();
      TakeSecond();
      RedrawChangedPlaces();
    }
    PublishBoard();
  }
  PollShiftScoring();
}

}  // namespace app
