// Amounts: codes 5 and 15 in steps of 0.05, and 37, packed dollars and cents.
#include <cmath>
#include <string>

#include "forms/editor.h"
#include "forms/field_types.h"
#include "forms/form.h"
#include "ui/strings.h"

namespace forms::field {
namespace {

constexpr int kSteps = 20;  // steps of 0.05 in a whole
constexpr int kCentsPerStep = 5;
constexpr char kAmountHint[] = "0.00-9.95";
constexpr char kAmountMax[] = "9.95";
constexpr Byte kTopCode = 255;  // code 15 stores 9.95 as 255
constexpr char kTopText[] = "12.75";
constexpr Byte kBadFrom = 200, kBadTo = 254;
constexpr Byte kBadBecomes = 1;
constexpr char kDollar[] = "$";

constexpr std::size_t kMoneyBytes = 3;
constexpr std::size_t kMoneyPoint = 4;  // "." goes before the fifth digit
constexpr char kMoneyHint[] = "0000.00-9999.99";
constexpr char kMoneyMax[] = "9999.99";

std::string AmountText(Byte v) {
  return ui::IntToStr(v / kSteps) + "." + TwoDigits((v % kSteps) * kCentsPerStep);
}

Byte AmountCode(std::string_view text) {
  return static_cast<Byte>(std::lround(ui::StrToReal(text) * kSteps));
}

void DrawAmount() { DrawAt(formState.FieldColumn - 1, kDollar + fieldState.FieldText); }

// A stored amount above 9.95 has a text longer than the editor's picture,
// which no typing could bring into range: the edit starts from 9.95.
void EditAmount() {
  ShowFieldHint(kAmountHint);
  const std::string start = fieldState.FieldText.size() > std::string_view(kAmountMax).size()
                                ? kAmountMax
                                : fieldState.FieldText;
  SetFieldText(
      EditDecimal(start, formState.FieldColumn, formState.FieldRow, kNoInsertMark, kAmountMax));
}

}  // namespace

void Amount(Field& f) {
  if (Loading()) SetFieldText(AmountText(f.Get(0)));
  if (Drawing()) DrawAmount();
  if (Editing()) EditAmount();
  if (Storing()) f.Set(0, AmountCode(fieldState.FieldText));
}

void AmountTo255(Field& f) {
  if (Loading()) {
    if (f.writable && f.Get(0) >= kBadFrom && f.Get(0) <= kBadTo) {
      f.Set(0, kBadBecomes);
      ui::stringsState.SettingsChanged = true;
    }
    SetFieldText(AmountText(f.Get(0)));
    if (fieldState.FieldText == kTopText) SetFieldText(kAmountMax);
  }
  if (Drawing()) DrawAmount();
  if (Editing()) EditAmount();
  if (Storing())
    f.Set(0, fieldState.FieldText == kAmountMax ? kTopCode : AmountCode(fieldState.FieldText));
}

void Money(Field& f) {
  if (Loading()) {
    std::string text = ui::ValuesToDigits(ui::UnpackDigits(f.Chars(0, kMoneyBytes)));
    text.insert(std::min(kMoneyPoint, text.size()), 1, '.');
    SetFieldText(text);
  }
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) {
    ShowFieldHint(kMoneyHint);
    SetFieldText(EditMoney(fieldState.FieldText, formState.FieldColumn, formState.FieldRow,
                           kNoInsertMark, kMoneyMax));
  }
  if (Storing()) {
    // The editor lets blanks stand for leading digits; they pack as zeros.
    std::string digits = Without(fieldState.FieldText, '.');
    for (char& c : digits) {
      if (c == ' ') c = '0';
    }
    f.PutChars(0, ui::PackDigits(ui::DigitsToValues(digits), kMoneyBytes));
  }
}

}  // namespace forms::field
