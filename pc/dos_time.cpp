// DOS packed date and time, and the host's file times in local time.
#include <algorithm>

#include "pc/dos_host.h"

namespace pc::dos {
namespace {

// The year is highest and the seconds lowest, so of two packed times the later is the larger
// number.
constexpr int kSecondShift = 0;  // seconds / 2, 5 bits
constexpr int kMinuteShift = 5;  // 6 bits
constexpr int kHourShift = 11;   // 5 bits
constexpr int kDayShift = 16;    // 5 bits
constexpr int kMonthShift = 21;  // 4 bits
constexpr int kYearShift = 25;   // year - 1980, 7 bits
constexpr PackedTime kFiveBits = 0x1F;
constexpr PackedTime kSixBits = 0x3F;
constexpr PackedTime kFourBits = 0x0F;
constexpr PackedTime kSevenBits = 0x7F;

constexpr Word kFirstYear = 1980;
constexpr Word kLastYear = kFirstYear + kSevenBits;
constexpr int kTmYearBase = 1900;

Word Cut(Word v, Word lo, Word hi) { return std::clamp(v, lo, hi); }

PackedTime Field(Word v, int shift) { return static_cast<PackedTime>(v) << shift; }

Word Bits(PackedTime p, int shift, PackedTime mask) {
  return static_cast<Word>((p >> shift) & mask);
}

}  // namespace

// Values are clamped first, since a month of 16 would spill into the year bits. 1995-06-15
// 12:30:45 packs as 0x1ECF63D6 and reads back with 44 seconds.
PackedTime PackTime(const DateTime& t) {
  return Field(Cut(t.second, 0, 59) / 2, kSecondShift) | Field(Cut(t.minute, 0, 59), kMinuteShift) |
         Field(Cut(t.hour, 0, 23), kHourShift) | Field(Cut(t.day, 1, 31), kDayShift) |
         Field(Cut(t.month, 1, 12), kMonthShift) |
         Field(Cut(t.year, kFirstYear, kLastYear) - kFirstYear, kYearShift);
}

// Fields are not range-checked: a packed 0 gives month 0 and day 0 of 1980.
DateTime UnpackTime(PackedTime p) {
  DateTime t;
  t.second = static_cast<Word>(Bits(p, kSecondShift, kFiveBits) * 2);
  t.minute = Bits(p, kMinuteShift, kSixBits);
  t.hour = Bits(p, kHourShift, kFiveBits);
  t.day = Bits(p, kDayShift, kFiveBits);
  t.month = Bits(p, kMonthShift, kFourBits);
  t.year = static_cast<Word>(Bits(p, kYearShift, kSevenBits) + kFirstYear);
  return t;
}

PackedTime PackHostTime(std::time_t t) {
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return PackTime(DateTime{});
  int year = local.tm_year + kTmYearBase;
  if (year < kFirstYear) return PackTime(DateTime{});
  // Clamping alone would cut only the year and turn March 2110 into March 2107, so the last moment
  // is spelled out.
  if (year > kLastYear) return PackTime(DateTime{kLastYear, 12, 31, 23, 59, 59});
  DateTime d;
  d.year = static_cast<Word>(year);
  d.month = static_cast<Word>(local.tm_mon + 1);
  d.day = static_cast<Word>(local.tm_mday);
  d.hour = static_cast<Word>(local.tm_hour);
  d.minute = static_cast<Word>(local.tm_min);
  d.second = static_cast<Word>(local.tm_sec);
  return PackTime(d);
}

// mktime carries fields out of range over: a packed 0 becomes 30 November 1979.
std::time_t HostTimeOf(PackedTime packed) {
  DateTime d = UnpackTime(packed);
  struct tm local {};
  local.tm_year = d.year - kTmYearBase;
  local.tm_mon = d.month - 1;
  local.tm_mday = d.day;
  local.tm_hour = d.hour;
  local.tm_min = d.minute;
  local.tm_sec = d.second;
  // Lets mktime work out daylight saving for that date; 0 would shift summer times by the daylight
  // saving offset.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace pc::dos
