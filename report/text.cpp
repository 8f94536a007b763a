/*
 * Makes text fit for the report's output and formats game times. ValidUtf8 walks its input with
 * SequenceAt, which judges one sequence at a time; Html and Json then need only look at single
 * bytes, since every byte of a multi-byte sequence is 0x80 or above and cannot be mistaken for a
 * character they escape. Neither of them checks the encoding, so text of unknown origin has to go
 * through ValidUtf8 as well. The functions share no state.
 */
#include "report/text.h"

#include <cstdio>

namespace report {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr unsigned char kFirstPrintable = 0x20;

// The length of the UTF-8 sequence at s[i], 0 when it is not one.
std::size_t SequenceAt(std::string_view s, std::size_t i) {
  // Reads s[i] unchecked, so i must be below s.size().
  const auto lead = static_cast<unsigned char>(s[i]);
  constexpr unsigned char kAscii = 0x80, kTwo = 0xC2, kThree = 0xE0, kFour = 0xF0, kPast = 0xF5;
  if (lead < kAscii) return 1;
  // Leads 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms, and
  // 0xF5 and up lie past U+10FFFF; they all end as 0.
  std::size_t n = lead >= kTwo && lead < kThree    ? 2
                  : lead >= kThree && lead < kFour ? 3
                  : lead >= kFour && lead < kPast  ? 4
                                                   : 0;
  // Must come before the loop: it rejects a sequence cut off by the end of s and so keeps s[i + k]
  // in range.
  if (n == 0 || i + n > s.size()) return 0;
  constexpr unsigned char kTagMask = 0xC0, kTag = 0x80;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & kTagMask) != kTag) return 0;
  }
  const auto second = static_cast<unsigned char>(s[i + 1]);
  // Overlong forms, surrogates and code points past U+10FFFF.
  constexpr unsigned char kLowest3 = 0xA0, kSurrogates = 0xED, kLowest4 = 0x90, kHighest4 = 0x8F;
  // The lead alone cannot rule these out, but the second byte does: E0 80 80 would be an overlong
  // U+0000, ED A0 80 the surrogate U+D800, and F4 90 80 80 would be U+110000.
  if (lead == kThree && second < kLowest3) return 0;
  if (lead == kSurrogates && second >= kLowest3) return 0;
  if (lead == kFour && second < kLowest4) return 0;
  if (lead == kPast - 1 && second > kHighest4) return 0;
  return n;
}

}  // namespace

// The result can be up to three times as long as s, as each bad byte becomes a three-byte U+FFFD.
// The bytes E2 82 41 give two replacements and then "A".
std::string ValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = SequenceAt(s, i);
    if (n == 0) {
      out += kReplacement;
      // Steps over one byte only, so a valid character right after a broken lead byte is kept.
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string Html(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    // Each input character is looked at once, so the & of an entity just written is not escaped
    // again; calling Html twice on the same text would do that.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Json(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      // The cast matters where char is signed: without it, UTF-8 bytes from 0x80 up would be
      // negative and be escaped as control characters.
      out += c;
    } else if (static_cast<unsigned char>(c) < kFirstPrintable) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + '"';
}

// Cuts off rather than rounds: 754 tenths give "1:15", or "1:15.4" with tenths shown. The hour
// appears only from 36000 tenths on, and then the minutes are padded: 36125 gives "1:00:12".
std::string Duration(std::int64_t tenths, bool showTenths) {
  constexpr std::int64_t kPerSecond = 10, kPerMinute = 600, kPerHour = 36000;
  const std::int64_t hours = tenths / kPerHour;
  const auto minutes = static_cast<int>(tenths % kPerHour / kPerMinute);
  const auto seconds = static_cast<int>(tenths % kPerMinute / kPerSecond);
  char buf[48];
  if (hours > 0) {
    std::snprintf(buf, sizeof buf, "%lld:%02d:%02d", static_cast<long long>(hours), minutes,
                  seconds);
  } else {
    std::snprintf(buf, sizeof buf, "%d:%02d", minutes, seconds);
  }
  std::string out = buf;
  if (showTenths) out += "." + std::to_string(tenths % kPerSecond);
  return out;
}

}  // namespace report
