// Packed decimal digits, value texts and telephone area codes.
#include <algorithm>
#include <string>

#include "ui/strings.h"

namespace ui {
namespace {

constexpr std::size_t kPackedMax = 16;
constexpr std::size_t kValuesMax = 32;
constexpr Byte kLowNibble = 0x0F;
constexpr int kNibbleBits = 4;
constexpr Byte kLastDigitValue = 9;
constexpr Byte kDigitZero = 48;
constexpr int kAreaMin = 200;
constexpr int kAreaMax = 919;
constexpr std::size_t kAreaDigits = 3;

// The sum is made in int and cast back to char, so values wrap modulo 256: a blank (32) less 48
// becomes 240, and adding 48 turns it back into 32.
std::string ShiftEach(std::string_view s, int delta) {
  std::string out(s.substr(0, kValuesMax));
  for (char& c : out) c = static_cast<char>(static_cast<Byte>(c) + delta);
  return out;
}

// Decimal text of n (cut to three characters), zero-padded on the left to
// three, with its first two characters swapped.
std::string SwappedThreeDigits(int n) {
  std::string text = PadLeft(std::to_string(n).substr(0, kAreaDigits), kAreaDigits, '0');
  std::swap(text[0], text[1]);
  return text;
}

}  // namespace

std::string UnpackDigits(std::string_view packed) {
  packed = packed.substr(0, kPackedMax);
  std::string values;
  for (char c : packed) {
    Byte b = static_cast<Byte>(c);
    values += static_cast<char>(b >> kNibbleBits);
    values += static_cast<char>(b & kLowNibble);
  }
  // Only the end is trimmed: bytes 0x12 0x3F give 1, 2, 3, 15 and lose the 15, while a value above
  // 9 further in stays.
  while (!values.empty() && static_cast<Byte>(values.back()) > kLastDigitValue) {
    values.pop_back();
  }
  return values;
}

std::string PackDigits(std::string_view values, Byte n) {
  std::size_t want = static_cast<std::size_t>(n) * 2;
  std::string d(values.substr(0, std::min(kValuesMax, want)));
  // Filling in front keeps the last value in the last low nibble: 1, 2, 3 with n = 2 become 0, 1,
  // 2, 3 and pack to 0x01 0x23.
  if (d.size() < want) d.insert(0, want - d.size(), '\0');
  std::string out(n, '\0');
  for (std::size_t k = 0; k < n; ++k) {
    Byte high = static_cast<Byte>(d[2 * k]);
    Byte low = static_cast<Byte>(d[2 * k + 1]);
    out[k] = static_cast<char>(static_cast<Byte>((high << kNibbleBits) + low));
  }
  return out;
}

bool IsAreaCode(Word n) {
  if (n < kAreaMin || n > kAreaMax) return false;
  // The range check above guarantees three digits, so index 1 is the middle one.
  char middle = std::to_string(n)[1];
  return middle == '0' || middle == '1';
}

// For 212 the difference 12 becomes "012", swapped "102", so the index is 102. A middle digit of 0
// or 1 moves to the front, which keeps the index of a valid area code below 200.
Word AreaCodeToIndex(Word n) {
  if (n == 0) return 0;
  return static_cast<Word>(StrToInt(SwappedThreeDigits(static_cast<int>(n) - kAreaMin)));
}

// Swapping the same two characters again undoes AreaCodeToIndex: 102 becomes "012", and 12 + 200
// is 212.
Word IndexToAreaCode(Word i) {
  if (i == 0) return kAreaMin;
  return static_cast<Word>(StrToInt(SwappedThreeDigits(i)) + kAreaMin);
}

std::string DigitsToValues(std::string_view s) { return ShiftEach(s, -kDigitZero); }

std::string ValuesToDigits(std::string_view s) { return ShiftEach(s, kDigitZero); }

}  // namespace ui
