// Block digits of the scoreboard: the eleven 3 x 5 patterns and their two
// sizes, score size (2 x 1 characters a cell) and clock size (4 x 3).
#pragma once
#include <array>
#include <cstdint>

#include "pc/types.h"

namespace app {

using pc::Byte;

inline constexpr int kPatternColumns = 3;
inline constexpr int kPatternRows = 5;
using DigitPattern = std::array<Byte, kPatternColumns * kPatternRows>;

// Index 0 is blank; indexes 1 to 10 are the digits 0 to 9.
inline constexpr Byte kBlankPattern = 0;
inline constexpr Byte kDigitPatternCount = 11;
extern const std::array<DigitPattern, kDigitPatternCount> DigitPatterns;

// Pattern index of a digit 0..9.
inline constexpr Byte PatternOf(int digit) { return static_cast<Byte>(digit + 1); }

inline constexpr Byte kFullBlock = 219;
inline constexpr Byte kLowerHalfBlock = 220;

// Clock size at base column b: columns b + 4 .. b + 15, rows 8 .. 22,
// written straight into video memory.
void DrawBigDigit(Byte base, Byte attr, Byte pattern);
// Score size at base column b: columns b + 2 .. b + 7, rows 1 .. 5, written
// at the cursor of the current window.
void DrawScoreDigit(Byte base, Byte attr, Byte pattern);
// A clock digit 0..9 (other values draw nothing). While the clock runs a
// leading minute zero at column 3 is blanked again.
void DrawClockDigit(Byte base, Byte attr, std::int16_t value);
// A score digit 0..9: 0 shows blank at the hundreds places 14 and 54.
void DrawScorePlace(std::int16_t value, Byte base, Byte attr);

}  // namespace app
