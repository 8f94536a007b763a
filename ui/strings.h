// Text and number utilities. Texts are std::string of CP437 bytes; inputs
// and results longer than their capacity are cut.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/types.h"

namespace ui {

using pc::Byte;
using pc::Word;

inline constexpr std::size_t kMaxText = 255;

struct StringsState {
  // Some edit changed a value; cleared by InitStrings.
  bool SettingsChanged = false;
  bool operator==(const StringsState&) const = default;
};
extern StringsState stringsState;
void InitStrings();

// Foreground nibble of attr, or attr >> 4 (background with blink bit).
Word ColorPart(Byte attr, bool foreground);
// One character: n copies; else n whole copies of s that fit in 255.
std::string Replicate(std::string_view s, Byte n);
// Decimal with optional sign, or "$" and hex, after leading blanks; 0 for
// anything else or a value outside 32 bits.
std::int32_t StrToInt(std::string_view s);
// Decimal number (sign, digits, fraction, exponent) after leading blanks;
// 0 for anything else.
double StrToReal(std::string_view s);
// Decimal text, at most 10 characters.
std::string IntToStr(std::int32_t n);
// s (at most 80) followed by ch up to width; at most 80 characters.
std::string PadRight(std::string_view s, Byte width, char ch);
// Right-aligned in width with ch, or the first width characters of s.
std::string PadLeft(std::string_view s, Byte width, char ch);
// Two upper-case hex digits.
std::string HexByte(Byte b);
// Bit n (0-7) of v; bit numbers above 7 test nothing (false).
bool TestBit(Byte v, Byte n);
// Sets bit n (0-7) of v; bit numbers above 7 change nothing.
void SetBit(Byte& v, Byte n);
// Nibble values of at most 16 packed bytes, trailing values above 9 removed.
std::string UnpackDigits(std::string_view packed);
// Exactly n bytes from the value text (at most 32), zero-filled in front.
std::string PackDigits(std::string_view values, Byte n);
// a then b, at most 255 characters.
std::string JoinText(std::string_view a, std::string_view b);
// Without NUL, tab and blank at both ends.
std::string Trim(std::string_view s);
// Sum of the first len bytes modulo 256; 1 instead of 0 when nonZero.
Byte ByteSum(std::span<const Byte> buf, Word len, bool nonZero);
// 200-919 with a middle digit of 0 or 1.
bool IsAreaCode(Word n);
// Area code to its one-byte index (0 for 0).
Word AreaCodeToIndex(Word n);
// Index back to the area code (200 for 0).
Word IndexToAreaCode(Word i);
// Digit characters to values (48 subtracted), at most 32.
std::string DigitsToValues(std::string_view s);
// Values to digit characters (48 added), at most 32.
std::string ValuesToDigits(std::string_view s);

}  // namespace ui
