// Times and dates: codes 13, 24, 39, 44, 45 and 46.
#include <string>

#include "forms/editor.h"
#include "forms/field_types.h"
#include "forms/form.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/strings.h"

namespace forms::field {
namespace {

constexpr Byte kZero = '0';
constexpr std::uint16_t kCheckFailedHz = 800;

// Date and time bytes of code 24, in storage order.
constexpr std::size_t kYear = 0, kMonth = 1, kDay = 2, kHour = 3, kMinute = 4;
// Compared with the text that DateTime loads, so it must keep exactly that format. It matches the
// stored bytes 80, 1, 1, 12, 0.
constexpr char kUnsetDateTime[] = "01/01/80 12:00";
constexpr Byte kUnsetAttr = 0xF0;  // black on light grey, blinking

constexpr char kMonthDayPicture[] = "99/99";
constexpr int kMonthMax = 12, kDayMax = 31;
constexpr std::size_t kHourMinuteBytes = 2;
constexpr std::size_t kTimeColon = 2;  // ":" goes before the third digit
constexpr std::size_t kTimeBytes = 3;

// Character i of s, "0" past its end.
char At(std::string_view s, std::size_t i) { return i < s.size() ? s[i] : '0'; }

// The value of the two characters from i.
Byte Pair(std::string_view s, std::size_t i) {
  // substr throws when its start lies past the end, so the start is held to the length and a short
  // text gives an empty pair.
  return static_cast<Byte>(ui::StrToInt(s.substr(std::min(i, s.size()), 2)));
}

// Formats n bytes with part and puts sep between them, none at the ends: 12, 5 and 9 with Two give
// "12:05:09".
std::string Joined(const Field& f, std::size_t n, char sep, std::string (*part)(Byte)) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) text += sep;
    text += part(f.Get(i));
  }
  return text;
}

// Shows a packed byte, one decimal digit in each half: 0x23 reads "23". Wrapped to give Joined the
// function type it expects.
std::string Hex(Byte b) { return ui::HexByte(b); }
std::string Two(Byte b) { return TwoDigits(b); }

// The reverse of the packed loads: the separator is dropped and each pair of digits shares a byte,
// so "12:34" becomes 0x12, 0x34. n is the number of bytes, not of digits.
void StorePacked(Field& f, char sep, std::size_t n) {
  f.PutChars(0, ui::PackDigits(ui::DigitsToValues(Without(fieldState.FieldText, sep)),
                               static_cast<Byte>(n)));
}

// The editor is told no format apart from the text itself, so the load step has to supply the
// colons first.
void EditTimeText(std::string_view hint) {
  ShowFieldHint(hint);
  SetFieldText(
      EditTime(fieldState.FieldText, formState.FieldColumn, formState.FieldRow, kNoInsertMark));
}

// Reads the month at characters 0 and 1 and the day at 3 and 4, past the slash. The day limit is
// 31 for every month, so "02/31" passes.
bool MonthDayValid(std::string_view s) {
  const int month = ui::StrToInt(s.substr(0, 2));
  const int day = ui::StrToInt(s.substr(std::min<std::size_t>(3, s.size()), 2));
  return month >= 1 && month <= kMonthMax && day >= 1 && day <= kDayMax;
}

}  // namespace

void HalfHour(Field& f) {
  if (Loading()) {
    std::string text;
    for (std::size_t i = 0; i < 4; ++i) {
      if (i == 2) text += ':';
      // Each byte holds one digit as a number, not as a character: 1, 3, 3, 0 loads as "13:30".
      text += static_cast<char>(f.Get(i) + kZero);
    }
    SetFieldText(text);
  }
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) {
    ShowFieldHint("00:00 - 23:30 (1/2 Hrs Only)");
    SetFieldText(EditHalfHour(fieldState.FieldText, formState.FieldColumn, formState.FieldRow,
                              kNoInsertMark));
  }
  if (Storing()) {
    const std::string digits = Without(fieldState.FieldText, ':');
    // The reverse of the load. Digits missing at the end are stored as 0, since At answers '0'
    // there.
    for (std::size_t i = 0; i < 4; ++i) f.Set(i, static_cast<Byte>(At(digits, i) - kZero));
  }
}

void DateTime(Field& f) {
  if (Loading()) {
    // Storage starts with the year, but the text runs month, day, year, so the named offsets do
    // the reordering.
    SetFieldText(TwoDigits(f.Get(kMonth)) + "/" + TwoDigits(f.Get(kDay)) + "/" +
                 TwoDigits(f.Get(kYear)) + " " + TwoDigits(f.Get(kHour)) + ":" +
                 TwoDigits(f.Get(kMinute)));
  }
  if (Drawing()) {
    if (fieldState.FieldText == kUnsetDateTime) {
      // The attribute is shared by all console output, so it is put back after drawing; otherwise
      // later text would blink too.
      const Byte attr = ui::consoleState.TextAttr;
      ui::consoleState.TextAttr = kUnsetAttr;
      DrawText(fieldState.FieldText);
      ui::consoleState.TextAttr = attr;
    } else {
      DrawText(fieldState.FieldText);
    }
  }
  if (Editing()) {
    ShowFieldHint("Date and Time");
    SetFieldText(EditDateTime(fieldState.FieldText, formState.FieldColumn, formState.FieldRow,
                              kNoInsertMark));
  }
  if (Storing()) {
    // The offsets step over the separators: "03/15/92 08:30" stores month 3, day 15, year 92, hour
    // 8 and minute 30.
    f.Set(kMonth, Pair(fieldState.FieldText, 0));
    f.Set(kDay, Pair(fieldState.FieldText, 3));
    f.Set(kYear, Pair(fieldState.FieldText, 6));
    f.Set(kHour, Pair(fieldState.FieldText, 9));
    f.Set(kMinute, Pair(fieldState.FieldText, 12));
  }
}

// Size is the number of bytes, which the type table limits to 2 (hours and minutes) or 3 (with
// seconds). It also selects the hint.
void PackedTime(Field& f) {
  if (Loading()) SetFieldText(Joined(f, f.size, ':', Hex));
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) EditTimeText(f.size == 2 ? "00:00 - 23:59" : "00:00:00 - 23:59:59");
  if (Storing()) StorePacked(f, ':', f.size);
}

// Holds plain binary bytes, unlike PackedTime: "12:34:56" is stored as 12, 34, 56 and not as 0x12,
// 0x34, 0x56.
void Time(Field& f) {
  if (Loading()) SetFieldText(Joined(f, kTimeBytes, ':', Two));
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) EditTimeText("00:00:00 - 23:59:59");
  if (Storing()) {
    const std::string digits = Without(fieldState.FieldText, ':');
    // With the colons gone, the pairs start at 0, 2 and 4.
    for (std::size_t i = 0; i < kTimeBytes; ++i) f.Set(i, Pair(digits, 2 * i));
  }
}

void MonthDay(Field& f) {
  if (Loading()) SetFieldText(ui::HexByte(f.Get(0)) + "/" + ui::HexByte(f.Get(1)));
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) {
    ShowFieldHint("01/01 - 12/31");
    // A refused date stays in FieldText, so the next round edits what was typed. The loop ends
    // only with a valid month and day, which keeps others from being stored.
    for (;;) {
      SetFieldText(EditPicture(fieldState.FieldText, kMonthDayPicture, formState.FieldColumn,
                               formState.FieldRow, kNoInsertMark, true)
                       .Text);
      if (MonthDayValid(fieldState.FieldText)) break;
      ui::Beep(kCheckFailedHz);
    }
  }
  if (Storing()) StorePacked(f, '/', kHourMinuteBytes);
}

void PackedHourMinute(Field& f) {
  if (Loading()) {
    std::string text = ui::ValuesToDigits(ui::UnpackDigits(f.Chars(0, kHourMinuteBytes)));
    // Turns "0830" into "08:30". The position is held to the text's length because insert throws
    // beyond the end.
    text.insert(std::min(kTimeColon, text.size()), 1, ':');
    SetFieldText(text);
  }
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) EditTimeText("00:00 - 23:59");
  if (Storing()) StorePacked(f, ':', kHourMinuteBytes);
}

}  // namespace forms::field
