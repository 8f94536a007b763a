// Conversions between numbers and decimal or hexadecimal text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "ui/strings.h"

namespace ui {
namespace {

constexpr std::size_t kIntTextMax = 10;
constexpr char kHexPrefix = '$';
constexpr int kDecimalBase = 10;
constexpr int kHexBase = 16;
// Held in 64 bits so that -kIntMin, 2147483648, can be represented as the limit for negative
// numbers.
constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

std::string_view SkipBlanks(std::string_view s) {
  // The cut comes before the skipping, so leading blanks count toward the 255 characters.
  s = s.substr(0, kMaxText);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// Letters get their value first and are then refused by the base: 'A' is 10, valid in base 16 but
// -1 in base 10.
int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'A' && c <= 'F') v = c - 'A' + kDecimalBase;
  if (c >= 'a' && c <= 'f') v = c - 'a' + kDecimalBase;
  return v < base ? v : -1;
}

// Magnitude of a digit string; false for no digits, a bad one, or a value
// past limit.
bool ParseDigits(std::string_view s, int base, std::int64_t limit, std::int64_t& value) {
  if (s.empty()) return false;
  value = 0;
  for (char c : s) {
    int d = DigitValue(c, base);
    if (d < 0) return false;
    value = value * base + d;
    // Checking after each digit stops the loop long before the 64-bit value could overflow,
    // however long the text is.
    if (value > limit) return false;
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of decimal digits at the start of s.
std::size_t DigitRun(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && IsDigit(s[n])) ++n;
  return n;
}

bool IsSign(char c) { return c == '+' || c == '-'; }

// True when s is a whole decimal number: sign, digits, optional fraction,
// optional exponent.
bool IsDecimalNumber(std::string_view s) {
  if (!s.empty() && IsSign(s.front())) s.remove_prefix(1);
  std::size_t n = DigitRun(s);
  if (n == 0) return false;
  s.remove_prefix(n);
  if (!s.empty() && s.front() == '.') {
    s.remove_prefix(1);
    n = DigitRun(s);
    // A point must have digits on both sides, so "5." and ".5" are both refused.
    if (n == 0) return false;
    s.remove_prefix(n);
  }
  if (!s.empty() && (s.front() == 'e' || s.front() == 'E')) {
    s.remove_prefix(1);
    if (!s.empty() && IsSign(s.front())) s.remove_prefix(1);
    n = DigitRun(s);
    if (n == 0) return false;
    s.remove_prefix(n);
  }
  // Whatever is left over, even a trailing blank, makes the text invalid.
  return s.empty();
}

}  // namespace

std::int32_t StrToInt(std::string_view s) {
  s = SkipBlanks(s);
  std::int64_t value = 0;
  if (!s.empty() && s.front() == kHexPrefix) {
    // Hex text takes no sign and is held to the positive range: "$7FFFFFFF" is the largest
    // accepted, and "$80000000" gives 0.
    if (!ParseDigits(s.substr(1), kHexBase, kIntMax, value)) return 0;
    return static_cast<std::int32_t>(value);
  }
  bool negative = !s.empty() && s.front() == '-';
  if (!s.empty() && IsSign(s.front())) s.remove_prefix(1);
  // The negative side reaches one further, so "-2147483648" is accepted while "2147483648" gives
  // 0.
  if (!ParseDigits(s, kDecimalBase, negative ? -kIntMin : kIntMax, value)) return 0;
  return static_cast<std::int32_t>(negative ? -value : value);
}

double StrToReal(std::string_view s) {
  s = SkipBlanks(s);
  // strtod would also take forms such as "inf", "nan" or hex floats and ignore trailing text; this
  // check keeps them out.
  if (!IsDecimalNumber(s)) return 0;
  // A string_view need not end in NUL, which strtod relies on, hence the copy.
  std::string text(s);
  double v = std::strtod(text.c_str(), nullptr);
  // A well-formed number can still be too large: "1e999" becomes infinity and gives 0.
  return std::isfinite(v) ? v : 0;
}

std::string IntToStr(std::int32_t n) { return std::to_string(n).substr(0, kIntTextMax); }

}  // namespace ui
