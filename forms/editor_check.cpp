// The validating editors: a fixed picture, and a check that sends the
// operator back into the field until the value passes.
#include <functional>
#include <string>

#include "forms/editor_internal.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/strings.h"

namespace forms {
namespace {

using detail::kMaxValidText;

// Each editor here pairs a picture with a check on the finished value and passes both to
// EditUntil. That loop runs EditPicture, tests the text it returns and, when the check fails,
// beeps and opens the field again on the rejected text. The picture governs single characters as
// they are typed, while the check judges the value as a whole. Inputs are cut to a fixed length
// before the loop starts.
constexpr std::string_view kDecimalPicture = "9.95";
constexpr std::string_view kDigits3Picture = "999";
constexpr std::string_view kHalfHourPicture = "99:30";
constexpr std::string_view kTimePicture = "99:99:99";
constexpr std::string_view kDateTimePicture = "99/99/99 99:99";
constexpr std::string_view kMoneyPicture = "$$$$.99";
constexpr std::size_t kDecimalText = 6;
constexpr std::size_t kAreaCodeText = 3;
constexpr std::size_t kTimeWithSeconds = 8;

// 1-based positions of the two-digit fields.
constexpr std::size_t kTimeHour = 1, kTimeMinute = 4, kTimeSecond = 7;
// In "12/31/99 23:59" these positions yield 12, 31, 99, 23 and 59, each exactly at its upper
// limit.
constexpr std::size_t kDateMonth = 1, kDateDay = 4, kDateYear = 7, kDateHour = 10, kDateMinute = 13;

constexpr int kMaxHour = 23;
constexpr int kMaxMinute = 59;
constexpr int kMaxMonth = 12;
constexpr int kMaxDay = 31;
constexpr int kMaxYear = 99;
constexpr int kFirstExchange = 200;
constexpr int kLastExchange = 999;

struct Place {
  Byte x, y, insertColumn;
};

// Edits value under picture until check accepts it (check may rewrite it).
std::string EditUntil(std::string value, std::string_view picture, Place at, bool noDelete,
                      const std::function<bool(std::string&)>& check) {
  // The key that ended the edit is not looked at, so even Esc cannot leave the field while the
  // value fails its check.
  for (;;) {
    value = EditPicture(value, picture, at.x, at.y, at.insertColumn, noDelete).Text;
    if (check(value)) return value;
    ui::Beep(detail::kFailedCheckHz);
  }
}

std::string Cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }

// The two-digit number at 1-based position pos of text (0 when missing).
int TwoDigits(std::string_view text, std::size_t pos) {
  // Without this test, substr would throw for a text that ends well before pos. A missing field
  // counts as 0 and so passes an upper limit. For "12:30" and pos 4, the two characters from index
  // 3 give 30.
  if (pos > text.size()) return 0;
  return ui::StrToInt(text.substr(pos - 1, 2));
}

bool DecimalAtMost(std::string_view value, std::string_view max) {
  // Compares as numbers, because as strings "10.00" would sort below "9.95".
  return ui::StrToReal(value) <= ui::StrToReal(max);
}

}  // namespace

// The picture gets one '9' for each character of max, so a max of "250" gives a field of three
// digits. With fixed set, deletion is refused and the text is returned as edited; otherwise it is
// rewritten as a plain number before the range test. Both limits are inclusive.
std::string EditNumberRange(std::string_view initial, Byte x, Byte y, Byte insertColumn,
                            std::string_view min, std::string_view max, bool fixed) {
  const std::string maxText = Cut(max, kMaxValidText);
  const std::int32_t low = ui::StrToInt(Cut(min, kMaxValidText));
  const std::int32_t high = ui::StrToInt(maxText);
  std::string picture(maxText.size(), '9');
  std::string value = EditUntil(Cut(initial, kMaxValidText), picture, {x, y, insertColumn}, fixed,
                                [&](std::string& v) {
                                  // Drops leading zeros, so "007" becomes "7"; since v is a
                                  // reference, the shorter text is also what the caller receives.
                                  if (!fixed) v = ui::IntToStr(ui::StrToInt(v));
                                  std::int32_t n = ui::StrToInt(v);
                                  return n >= low && n <= high;
                                });
  // Rewriting may have shortened the value, so the field is drawn again with blanks over the
  // leftover digits. The value returned is not padded.
  detail::WriteField(x, y, ui::PadRight(value, static_cast<Byte>(maxText.size()), ' '));
  return value;
}

std::string EditDecimal(std::string_view initial, Byte x, Byte y, Byte insertColumn,
                        std::string_view max) {
  const std::string maxText = Cut(max, kDecimalText);
  // Deletion is refused here, and the check sets only an upper limit.
  return EditUntil(Cut(initial, kDecimalText), kDecimalPicture, {x, y, insertColumn}, true,
                   [&](std::string& v) { return DecimalAtMost(v, maxText); });
}

std::string EditMoney(std::string_view initial, Byte x, Byte y, Byte insertColumn,
                      std::string_view max) {
  const std::string maxText = Cut(max, kMoneyPicture.size());
  return EditUntil(Cut(initial, kMaxValidText), kMoneyPicture, {x, y, insertColumn}, true,
                   [&](std::string& v) { return DecimalAtMost(v, maxText); });
}

std::string EditAreaCode(std::string_view initial, Byte x, Byte y, Byte insertColumn) {
  return EditUntil(Cut(initial, kAreaCodeText), kDigits3Picture, {x, y, insertColumn}, false,
                   [](std::string& v) {
                     // An empty text passes, so the operator can leave the field blank.
                     return v.empty() || ui::IsAreaCode(static_cast<pc::Word>(ui::StrToInt(v)));
                   });
}

std::string EditExchange(std::string_view initial, Byte x, Byte y, Byte insertColumn) {
  return EditUntil(Cut(initial, kAreaCodeText), kDigits3Picture, {x, y, insertColumn}, false,
                   [](std::string& v) {
                     std::int32_t n = ui::StrToInt(v);
                     // Blank is accepted as well; otherwise "199" is sent back and "200" passes.
                     return v.empty() || (n >= kFirstExchange && n <= kLastExchange);
                   });
}

std::string EditHalfHour(std::string_view initial, Byte x, Byte y, Byte insertColumn) {
  return EditUntil(Cut(initial, kMaxValidText), kHalfHourPicture, {x, y, insertColumn}, true,
                   [](std::string& v) { return TwoDigits(v, kTimeHour) <= kMaxHour; });
}

std::string EditTime(std::string_view initial, Byte x, Byte y, Byte insertColumn) {
  std::string value = Cut(initial, kTimePicture.size());
  // The initial text decides whether seconds are edited: "12:30" has 5 characters and cuts the
  // picture to "99:99", while "12:30:45" keeps all 8.
  std::string_view picture = kTimePicture.substr(0, value.size());
  return EditUntil(value, picture, {x, y, insertColumn}, true, [](std::string& v) {
    // A text shorter than 8 characters has no full seconds field, so that test is skipped. Seconds
    // share the limit of 59 with minutes.
    bool seconds = v.size() < kTimeWithSeconds || TwoDigits(v, kTimeSecond) <= kMaxMinute;
    return TwoDigits(v, kTimeHour) <= kMaxHour && TwoDigits(v, kTimeMinute) <= kMaxMinute &&
           seconds;
  });
}

std::string EditDateTime(std::string_view initial, Byte x, Byte y, Byte insertColumn) {
  return EditUntil(Cut(initial, kMaxValidText), kDateTimePicture, {x, y, insertColumn}, true,
                   [](std::string& v) {
                     return TwoDigits(v, kDateMonth) <= kMaxMonth &&
                            TwoDigits(v, kDateDay) <= kMaxDay &&
                            TwoDigits(v, kDateYear) <= kMaxYear &&
                            TwoDigits(v, kDateHour) <= kMaxHour &&
                            TwoDigits(v, kDateMinute) <= kMaxMinute;
                   });
}

}  // namespace forms
