// Telephone codes: area codes as an index byte (7) or a string (33), and
// exchange numbers (50).
#include <limits>
#include <string>

#include "forms/editor.h"
#include "forms/field_types.h"
#include "forms/form.h"
#include "ui/strings.h"

namespace forms::field {
namespace {

constexpr Byte kCodeWidth = 3;
// StrToInt yields a 32-bit number, so it is compared with this limit before the cast; otherwise
// 65748 would narrow to 212 and pass for another code.
constexpr std::int32_t kWordMax = std::numeric_limits<Word>::max();
// The whole record, a length byte and three characters, as the type table sizes it.
constexpr std::size_t kAreaStringBytes = 4;
constexpr char kAreaHint[] = "Enter an NPA";

bool IsAreaText(std::string_view s) {
  const std::int32_t v = ui::StrToInt(s);
  return v >= 0 && v <= kWordMax && ui::IsAreaCode(static_cast<Word>(v));
}

// Padding to three columns lets a shorter or empty code blank out what stood there before.
void DrawCode() { DrawText(ui::PadRight(fieldState.FieldText, kCodeWidth, ' ')); }

void EditArea() {
  ShowFieldHint(kAreaHint);
  SetFieldText(
      EditAreaCode(fieldState.FieldText, formState.ValueColumn, formState.FieldRow, kNoInsertMark));
}

}  // namespace

void AreaIndex(Field& f) {
  // An index that leads to no area code becomes 0 before loading, in every mode.
  if (!ui::IsAreaCode(ui::IndexToAreaCode(f.Get(0)))) f.Set(0, 0);
  if (Loading()) SetFieldText(ui::IntToStr(ui::IndexToAreaCode(f.Get(0))));
  if (Drawing()) DrawCode();
  if (Editing()) EditArea();
  if (Storing()) {
    const std::int32_t code = ui::StrToInt(fieldState.FieldText);
    // A number outside the Word range is stored as index 0 instead of being narrowed.
    const Word index =
        code >= 0 && code <= kWordMax ? ui::AreaCodeToIndex(static_cast<Word>(code)) : 0;
    f.Set(0, static_cast<Byte>(index));
  }
}

void AreaString(Field& f) {
  // A length beyond the string's room is no area code either.
  const bool tooLong = f.Get(0) > f.size;
  const std::string stored = f.String(0, f.size);
  // An empty string is left alone as a field without a code. Anything else that is no area code
  // clears all four bytes, length included, so the load below yields empty text.
  if (tooLong || (!stored.empty() && !IsAreaText(stored))) f.Fill(0, kAreaStringBytes, 0);
  if (Loading()) SetFieldText(f.String(0, f.size));
  if (Drawing()) DrawCode();
  if (Editing()) EditArea();
  if (Storing()) {
    const std::string text = fieldState.FieldText.substr(0, f.size);
    f.Set(0, static_cast<Byte>(text.size()));
    f.PutChars(1, text);
    // Clears the room behind a short text: with Size 3, "21" sets length 2, fills offsets 1 and 2,
    // and zeroes offset 3.
    f.Fill(text.size() + 1, f.size - text.size(), 0);
  }
}

// The byte layout is left to LoadNulDigits and StoreNulDigits, which must agree with each other.
void Exchange(Field& f) {
  if (Loading()) LoadNulDigits(f);
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) {
    ShowFieldHint("Enter an Exchange Number");
    SetFieldText(EditExchange(fieldState.FieldText, formState.ValueColumn, formState.FieldRow,
                              kNoInsertMark));
  }
  if (Storing()) StoreNulDigits(f);
}

}  // namespace forms::field
