// The game clock: four digits and tenths, moved by one tenth for every
// change of the DOS time's tenth figure.
#pragma once
#include <array>
#include <cstdint>

#include "pc/clock.h"

namespace app {

struct ClockState {
  std::int16_t MinuteTens = 0;
  std::int16_t MinuteUnits = 0;
  std::int16_t SecondTens = 0;
  std::int16_t SecondUnits = 0;
  std::int16_t Tenths = 0;
  // The four digits and Tenths as last drawn (see kDrawnMinuteTens...).
  std::array<std::int16_t, 5> DrawnDigits{};
  // On while RunClock runs.
  bool ClockRunning = false;
  // The DOS time as last read by ReadClock.
  pc::DosTime DosTime{};
  bool operator==(const ClockState&) const = default;
};
extern ClockState clockState;

// Indexes into DrawnDigits.
inline constexpr int kDrawnMinuteTens = 0;
inline constexpr int kDrawnMinuteUnits = 1;
inline constexpr int kDrawnSecondTens = 2;
inline constexpr int kDrawnSecondUnits = 3;
inline constexpr int kDrawnTenths = 4;

// Largest values of the clock digits.
inline constexpr std::int16_t kMaxDigit = 9;
inline constexpr std::int16_t kMaxSecondTens = 5;

// Tenths as the clock is reset: 0 with the figure shown, else 9.
std::int16_t ResetTenths();
// DrawnDigits := the clock digits and Tenths.
void RememberDrawnDigits();

// Tenth figure of DosTime: trunc(hundredths / 10), 0..9.
std::int16_t DosTenth();
// Reads the DOS time; counts ScoreLockout down when the hundredths changed.
void ReadClock();
// All shown figures are zero (Tenths only counts when shown).
bool ClockAtZero();
// 99:59.9.
bool ClockAtMax();
// One step up or down when the tenth figure of DosTime differs from
// lastTenth, then the shift scoring step.
void TickUp(std::int16_t& lastTenth, bool& stop);
void TickDown(std::int16_t& lastTenth, bool& stop);
// Runs the clock until "-" or its end.
void RunClock();
// Status line back; the buzzer when the clock stands at its end.
void ClockStopped();
// The buzzer for 20 seconds of DOS time or until a key waits.
void SoundBuzzer();

}  // namespace app
