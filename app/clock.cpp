// Clock state, reading the DOS time, and one step of the clock.
#include "app/clock.h"

#include "app/digits.h"
#include "app/keyloop.h"
#include "app/onair.h"
#include "app/options.h"
#include "app/palette.h"
#include "app/scoreboard_page.h"
#include "pc/every_tick.h"
#include "pc/state.h"

namespace app {

// Keeps the game clock as separate decimal digits and moves it one tenth a step. TickUp and
// TickDown compare the stored DOS time with the caller's lastTenth, carry or borrow through the
// digits, redraw the places that changed and publish the board. They then poll the shift keys,
// which reads the DOS time again. DosTime must be filled by ReadClock before a tick, and
// DrawnDigits must match the screen before the first redraw.
ClockState clockState;

namespace {
pc::StateRecord<ClockState> record{"app/clock", clockState};

constexpr std::int16_t kHundredthsPerTenth = 10;

// A place that is not full takes the carry and returns; a full one goes to zero and passes it
// left, so 09:59 becomes 10:00. MinuteTens has no limit here, so the clock must have stopped at
// 99:59.9.
void AddSecond() {
  if (clockState.SecondUnits != kMaxDigit) {
    ++clockState.SecondUnits;
    return;
  }
  clockState.SecondUnits = 0;
  if (clockState.SecondTens != kMaxSecondTens) {
    ++clockState.SecondTens;
    return;
  }
  clockState.SecondTens = 0;
  if (clockState.MinuteUnits != kMaxDigit) {
    ++clockState.MinuteUnits;
    return;
  }
  clockState.MinuteUnits = 0;
  ++clockState.MinuteTens;
}

// Borrows from the right in the same way: 10:00 becomes 09:59. At 00:00 MinuteTens would go below
// zero, so the countdown has to stop first.
void TakeSecond() {
  if (clockState.SecondUnits != 0) {
    --clockState.SecondUnits;
    return;
  }
  clockState.SecondUnits = kMaxDigit;
  if (clockState.SecondTens != 0) {
    --clockState.SecondTens;
    return;
  }
  clockState.SecondTens = kMaxSecondTens;
  if (clockState.MinuteUnits != 0) {
    --clockState.MinuteUnits;
    return;
  }
  clockState.MinuteUnits = kMaxDigit;
  --clockState.MinuteTens;
}

void RedrawPlace(Byte base, std::int16_t value, int drawn) {
  if (clockState.DrawnDigits[drawn] == value) return;
  DrawClockDigit(base, ui::paletteState.MainAttr, value);
  clockState.DrawnDigits[drawn] = value;
}

void RedrawChangedPlaces() {
  RedrawPlace(kMinuteTensColumn, clockState.MinuteTens, kDrawnMinuteTens);
  RedrawPlace(kMinuteUnitsColumn, clockState.MinuteUnits, kDrawnMinuteUnits);
  RedrawPlace(kSecondTensColumn, clockState.SecondTens, kDrawnSecondTens);
  RedrawPlace(kSecondUnitsColumn, clockState.SecondUnits, kDrawnSecondUnits);
}

// A step of the clock changes the board only where it shows: with the
// tenths hidden, once a second. Building the board costs more than the
// step itself.
void PublishClockStep(bool secondChanged) {
  if (optionsState.ShowTenths || secondChanged) PublishBoard();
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
  return static_cast<std::int16_t>(clockState.DosTime.hundredths / kHundredthsPerTenth);
}

// With the tenths hidden, a countdown from 9 takes ten steps before the first second goes, so that
// second shows in full.
std::int16_t ResetTenths() { return optionsState.ShowTenths ? 0 : kMaxDigit; }

void RememberDrawnDigits() {
  clockState.DrawnDigits = {clockState.MinuteTens, clockState.MinuteUnits, clockState.SecondTens,
                            clockState.SecondUnits, clockState.Tenths};
}

QV_EVERY_TICK void ReadClock() {
  pc::Word previous = clockState.DosTime.hundredths;
  clockState.DosTime = pc::GetTime();
  // Counts changes of the time, not calls: RunClock and PollShiftScoring both read the clock in
  // one pass, and a second read within the same hundredth takes nothing off.
  if (keyLoopState.ScoreLockout > 0 && clockState.DosTime.hundredths != previous)
    --keyLoopState.ScoreLockout;
}

bool ClockAtZero() {
  bool digitsZero = clockState.MinuteTens == 0 && clockState.MinuteUnits == 0 &&
                    clockState.SecondTens == 0 && clockState.SecondUnits == 0;
  return digitsZero && (!optionsState.ShowTenths || clockState.Tenths == 0);
}

// Hidden tenths count here, unlike in ClockAtZero: 99:59 with Tenths 0 has nine more steps to go.
bool ClockAtMax() {
  return clockState.MinuteTens == kMaxDigit && clockState.MinuteUnits == kMaxDigit &&
         clockState.SecondTens == kMaxSecondTens && clockState.SecondUnits == kMaxDigit &&
         clockState.Tenths == kMaxDigit;
}

QV_EVERY_TICK void TickUp(std::int16_t& lastTenth, bool& stop) {
  if (NextTenth(lastTenth)) {
    bool secondChanged = false;
    if (clockState.Tenths >= 0 && clockState.Tenths < kMaxDigit) {
      ++clockState.Tenths;
      DrawTenths();
      if (ClockAtMax()) stop = true;
    } else if (clockState.Tenths == kMaxDigit) {
      clockState.Tenths = 0;
      DrawTenths();
      AddSecond();
      RedrawChangedPlaces();
      secondChanged = true;
    }
    PublishClockStep(secondChanged);
  }
  // Stands outside the test above, so the shift keys also score on passes where the tenth figure
  // has not changed.
  PollShiftScoring();
}

QV_EVERY_TICK void TickDown(std::int16_t& lastTenth, bool& stop) {
  if (NextTenth(lastTenth)) {
    bool secondChanged = false;
    if (clockState.Tenths > 0 && clockState.Tenths <= kMaxDigit) {
      --clockState.Tenths;
      DrawTenths();
      // With the tenths hidden, the borrow to 00:00 leaves Tenths at 9; the next step, to 8, finds
      // the clock at zero.
      if (ClockAtZero()) stop = true;
    } else if (clockState.Tenths == 0) {
      clockState.Tenths = kMaxDigit;
      DrawTenths();
      TakeSecond();
      RedrawChangedPlaces();
      secondChanged = true;
    }
    PublishClockStep(secondChanged);
  }
  PollShiftScoring();
}

}  // namespace app
