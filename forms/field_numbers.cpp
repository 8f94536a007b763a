// Whole numbers: codes 1, 34, 35, 6 and 9.
#include <string>

#include "forms/editor.h"
#include "forms/field_types.h"
#include "forms/form.h"
#include "ui/strings.h"

namespace forms::field {
namespace {

// Stored units in one shown unit: the largest entry, 200, is stored as 4000.
constexpr Word kTwentieths = 20;
constexpr char kTwentiethsMax[] = "200";
constexpr char kHoursSuffix[] = ":00";

// Hint text such as "0-255" for min "0" and Size 255.
std::string Range(std::string_view min, const Field& f) {
  return std::string(min) + "-" + SizeText(f);
}

std::string EditRange(std::string_view min, std::string_view max, bool fixed) {
  return EditNumberRange(fieldState.FieldText, formState.FieldColumn, formState.FieldRow,
                         kNoInsertMark, min, max, fixed);
}

// The steps of codes 1 and 34: one byte from min to Size.
void RangeByte(Field& f, std::string_view min) {
  // A byte above Size is replaced by 0 before it is loaded, in every mode, and for code 34 as
  // well, although its editing range starts at 1.
  if (f.Get(0) > f.size) f.Set(0, 0);
  if (Loading()) SetFieldText(ui::IntToStr(f.Get(0)));
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) {
    ShowFieldHint(Range(min, f));
    SetFieldText(EditRange(min, SizeText(f), false));
  }
  // Both codes limit Size to 255 in the type table, so a number within the edited range fits the
  // byte.
  if (Storing()) f.Set(0, static_cast<Byte>(ui::StrToInt(fieldState.FieldText)));
}

}  // namespace

void WholeByte(Field& f) { RangeByte(f, "0"); }

void WholeFrom1(Field& f) { RangeByte(f, "1"); }

// The same steps as RangeByte on a two-byte value, with Size again as the largest number allowed.
void WholeWord(Field& f) {
  if (f.GetWord(0) > f.size) f.SetWord(0, 0);
  if (Loading()) SetFieldText(ui::IntToStr(f.GetWord(0)));
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) {
    ShowFieldHint(Range("0", f));
    SetFieldText(EditRange("0", SizeText(f), false));
  }
  if (Storing()) f.SetWord(0, static_cast<Word>(ui::StrToInt(fieldState.FieldText)));
}

void Twentieths(Field& f) {
  // Whole-number division drops the remainder: a stored 130 shows as 6, and storing that text
  // writes 120.
  if (Loading()) SetFieldText(ui::IntToStr(f.GetWord(0) / kTwentieths));
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) {
    ShowFieldHint(std::string("0-") + kTwentiethsMax);
    SetFieldText(EditRange("0", kTwentiethsMax, false));
  }
  if (Storing())
    f.SetWord(0, static_cast<Word>((ui::StrToInt(fieldState.FieldText) * kTwentieths)));
}

void Hours(Field& f) {
  if (Loading()) SetFieldText(TwoDigitsAtLeast(f.Get(0)));
  // The suffix is only drawn. FieldText keeps the bare digits, which the editor and the conversion
  // in the store step work on.
  if (Drawing()) DrawText(fieldState.FieldText + kHoursSuffix);
  if (Editing()) {
    ShowFieldHint("00-" + SizeText(f));
    // The maximum written with two digits at least gives the picture the
    // two digits the field shows ("05" edits 00 to 05).
    SetFieldText(EditRange("0", TwoDigitsAtLeast(f.size), true));
  }
  if (Storing()) f.Set(0, static_cast<Byte>(ui::StrToInt(fieldState.FieldText)));
}

}  // namespace forms::field
