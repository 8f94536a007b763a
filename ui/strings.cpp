// Text utilities: repeating, padding, joining, trimming, bits, sums.
#include "ui/strings.h"

#include <algorithm>
#include <array>

#include "pc/state.h"

namespace ui {

// Builds, pads and trims short texts and works on single bytes and byte buffers. Text that is too
// long is cut to a fixed limit instead of being reported. The functions depend on their arguments
// alone, except InitStrings, which resets a flag in the shared stringsState.
StringsState stringsState;

namespace {
pc::StateRecord<StringsState> record{"ui/strings", stringsState};

constexpr std::size_t kPadMax = 80;
constexpr Byte kLowNibble = 0x0F;
constexpr int kNibbleBits = 4;
constexpr unsigned kBitCount = 8;
// Masks of bits 0-7.
constexpr std::array<Byte, kBitCount> kBitMasks = {1, 2, 4, 8, 16, 32, 64, 128};
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

bool IsTrimmed(char c) { return c == '\0' || c == '\t' || c == ' '; }

}  // namespace

void InitStrings() { stringsState.SettingsChanged = false; }

// For 0x4F the foreground is 15 and the background 4; bit 7 stays in the background part, so 0xCF
// gives 12.
Word ColorPart(Byte attr, bool foreground) {
  return foreground ? static_cast<Word>(attr & kLowNibble) : static_cast<Word>(attr >> kNibbleBits);
}

std::string Replicate(std::string_view s, Byte n) {
  s = s.substr(0, kMaxText);
  std::string out;
  if (s.empty()) return out;
  if (s.size() == 1) return std::string(n, s[0]);
  // Adds whole copies only, stopping before one that would pass kMaxText.
  for (unsigned i = 0; i < n && out.size() + s.size() <= kMaxText; ++i) out += s;
  return out;
}

std::string PadRight(std::string_view s, Byte width, char ch) {
  std::string out(s.substr(0, kPadMax));
  if (out.size() < width) out.append(width - out.size(), ch);
  return out.substr(0, kPadMax);
}

std::string PadLeft(std::string_view s, Byte width, char ch) {
  s = s.substr(0, kPadMax);
  // Unlike PadRight, this cuts a text to the width: "abcdef" at width 4 becomes "abcd" here but
  // stays whole there.
  if (s.size() >= width) return std::string(s.substr(0, width));
  std::string out(width - s.size(), ch);
  out += s;
  return out.substr(0, kPadMax);
}

std::string HexByte(Byte b) { return {kHexDigits[b >> kNibbleBits], kHexDigits[b & kLowNibble]}; }

// The range test comes first because a bit number of 8 or more would index past the masks.
bool TestBit(Byte v, Byte n) { return n < kBitCount && (v & kBitMasks[n]) != 0; }

void SetBit(Byte& v, Byte n) {
  if (n < kBitCount) v = static_cast<Byte>(v | kBitMasks[n]);
}

std::string JoinText(std::string_view a, std::string_view b) {
  std::string out(a.substr(0, kMaxText));
  out += b.substr(0, kMaxText - out.size());
  return out;
}

std::string Trim(std::string_view s) {
  s = s.substr(0, kMaxText);
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  return std::string(s);
}

Byte ByteSum(std::span<const Byte> buf, Word len, bool nonZero) {
  Byte sum = 0;
  std::size_t n = std::min<std::size_t>(len, buf.size());
  for (std::size_t i = 0; i < n; ++i) sum = static_cast<Byte>(sum + buf[i]);
  // The sum wraps at 256, so 200 and 56 give 0; with nonZero that is returned as 1, as is the sum
  // of an empty buffer.
  if (nonZero && sum == 0) sum = 1;
  return sum;
}

}  // namespace ui
