// Digit strings: codes 2, 3, 4, 29, 30, 12, 26, 31, 51, 41, 47 and 10.
#include <algorithm>
#include <string>
#include <vector>

#include "forms/editor.h"
#include "forms/field_types.h"
#include "forms/form.h"
#include "ui/strings.h"

namespace forms::field {
namespace {

// Converts digit strings between value bytes and screen text in several layouts: counted values,
// bare values, blank-padded values, NUL-ended characters, packed digits and two-digit codes. The
// handlers follow one order: load FieldText from the bytes, draw it, edit it against a picture,
// store it back. FieldText is shared, so storing takes whatever the earlier steps left there. Five
// of the types run through CountedValues and differ only in hint, picture and two switches.
constexpr Byte kZero = '0';
constexpr Byte kStarValue = 11;
constexpr Byte kHashValue = 12;
constexpr Byte kBlank = ' ';
// Adding a value to '0' gives these characters directly: 48 + 13 is '=' and 48 + 15 is '?'. Values
// 11 and 12 would give ';' and '<', which is why star and hash are mapped by hand.
constexpr char kEqualsDigit = '=';  // value 13
constexpr char kFillerDigit = '?';  // value 15
constexpr std::size_t kCheckedMax = 32;
constexpr int kRightEnd = 77;
constexpr std::size_t kMacroStride = 3;  // two digits and a space

std::string Picture(char ch, std::size_t n) {
  // The count is narrowed to a Byte, so n must not exceed 255.
  return ui::Replicate(std::string(1, ch), static_cast<Byte>(n));
}

std::string UpTo(std::size_t n, std::string_view what) {
  return "Up to " + ui::IntToStr(static_cast<std::int32_t>(n)) + " digit(s) " + std::string(what);
}

void DrawPadded(const Field& f) {
  DrawText(ui::PadRight(fieldState.FieldText, static_cast<Byte>(f.size), ' '));
}

void EditDigits(std::string_view hint, char picture, std::size_t n, bool noDelete, int x) {
  ShowFieldHint(hint);
  // Only the text is kept; the key that ended the edit is dropped here.
  SetFieldText(EditPicture(fieldState.FieldText, Picture(picture, n), static_cast<Byte>(x),
                           formState.FieldRow, kNoInsertMark, noDelete)
                   .Text);
}

// The check byte after codes 29, 30 and 47: length plus values, never 0.
Byte CheckByte(std::string_view text) {
  const std::string t = ui::DigitsToValues(text.substr(0, kCheckedMax));
  // The count goes in front of the values, so "12" makes the block 2, 1, 2. Digits beyond the
  // first 32 affect neither the count nor the sum.
  std::vector<Byte> block{static_cast<Byte>(t.size())};
  for (char c : t) block.push_back(static_cast<Byte>(c));
  return ui::ByteSum(block, static_cast<Word>(block.size()), true);
}

// Codes 2, 3, 4, 29 and 30: a count byte, then digit values.
void CountedValues(Field& f, std::string_view hint, char picture, bool noDelete, bool checked) {
  // A count larger than the field is taken as no digits at all. In a read-only buffer this write
  // is dropped, so the load below still has to limit the count itself.
  if (f.Get(0) > f.size) f.Set(0, 0);
  if (Loading()) {
    std::string text;
    const std::size_t n = std::min<std::size_t>(f.Get(0), f.size);
    for (std::size_t i = 1; i <= n; ++i) {
      const Byte v = f.Get(i);
      text += v == kStarValue ? '*' : v == kHashValue ? '#' : static_cast<char>(v + kZero);
    }
    SetFieldText(text);
  }
  if (Drawing()) DrawPadded(f);
  if (Editing()) EditDigits(hint, picture, f.size, noDelete, formState.FieldColumn);
  if (Storing()) {
    // Cutting to size keeps the subtraction in the Fill below from wrapping round.
    const std::string text = fieldState.FieldText.substr(0, f.size);
    f.Set(0, static_cast<Byte>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      f.Set(i + 1, c == '*' ? kStarValue : c == '#' ? kHashValue : static_cast<Byte>(c - kZero));
    }
    // Clears the places after the digits: with size 8 and "123", bytes 4 to 8 become 0.
    f.Fill(text.size() + 1, f.size - text.size(), 0);
    // The check byte sits right after the last digit place, at offset 9 for size 8, and must be
    // renewed whenever the digits change.
    if (checked) f.Set(std::size_t{f.size} + 1, CheckByte(text));
  }
}

std::string DigitHint(const Field& f) { return UpTo(f.size, "0-9"); }

// Codes 31 and 51 (and 50): digit characters up to the first NUL.
std::string NulDigits(const Field& f) {
  const std::string chars = f.Chars(0, f.size);
  // Without a NUL, find gives npos and the full size characters are kept.
  return chars.substr(0, chars.find('\0'));
}

}  // namespace

void StoreNulDigits(Field& f) {
  const std::string text = fieldState.FieldText.substr(0, f.size);
  f.PutChars(0, text);
  // Fills one byte beyond size, so a full field still ends in NUL: "1234" in size 4 writes a 0 at
  // offset 4. The value thus takes size + 1 bytes.
  f.Fill(text.size(), std::size_t{f.size} + 1 - text.size(), 0);
}

void LoadNulDigits(const Field& f) { SetFieldText(NulDigits(f)); }

void Digits(Field& f) { CountedValues(f, DigitHint(f), '9', false, false); }

void DialDigits(Field& f) { CountedValues(f, UpTo(f.size, "0-9,*,#"), '#', false, false); }

void FixedDigits(Field& f) { CountedValues(f, DigitHint(f), '9', true, false); }

void CheckedDigits(Field& f) { CountedValues(f, DigitHint(f), '9', false, true); }

void CheckedFixedDigits(Field& f) { CountedValues(f, DigitHint(f), '9', true, true); }

void DigitValues(Field& f) {
  if (Loading()) {
    std::string text;
    for (std::size_t i = 0; i < f.size; ++i) text += static_cast<char>(f.Get(i) + kZero);
    SetFieldText(text);
  }
  if (Drawing()) DrawPadded(f);
  if (Editing())
    EditDigits(SizeText(f) + " digit(s) 0-9", '9', f.size, true, formState.FieldColumn);
  if (Storing()) {
    // There is no count byte here, so places beyond a shorter text keep their old digits.
    const std::size_t n = std::min<std::size_t>(fieldState.FieldText.size(), f.size);
    for (std::size_t i = 0; i < n; ++i)
      f.Set(i, static_cast<Byte>(fieldState.FieldText[i] - kZero));
  }
}

void BlankDigits(Field& f) {
  // Runs in each mode, before loading: a byte that is neither 0 to 9 nor a blank becomes a blank
  // in the buffer itself if it is writable, even when the field is only shown.
  for (std::size_t i = 0; i < f.size; ++i) {
    if (f.Get(i) > 9 && f.Get(i) != kBlank) f.Set(i, kBlank);
  }
  if (Loading()) {
    std::string text;
    for (std::size_t i = 0; i < f.size; ++i) {
      const Byte v = f.Get(i);
      text += v == kBlank ? ' ' : static_cast<char>(v + kZero);
    }
    SetFieldText(ui::Trim(text));
  }
  if (Drawing()) DrawPadded(f);
  if (Editing()) EditDigits(DigitHint(f), '9', f.size, false, formState.FieldColumn);
  if (Storing()) {
    // A blank inside the text is stored as a blank, like those beyond it.
    for (std::size_t i = 0; i < f.size; ++i) {
      const bool digit = i < fieldState.FieldText.size() && fieldState.FieldText[i] != ' ';
      f.Set(i, digit ? static_cast<Byte>(fieldState.FieldText[i] - kZero) : kBlank);
    }
  }
}

void DigitChars(Field& f) {
  if (Loading()) LoadNulDigits(f);
  if (Drawing()) DrawPadded(f);
  if (Editing()) EditDigits(DigitHint(f), '9', f.size, false, formState.FieldColumn);
  if (Storing()) StoreNulDigits(f);
}

void ToneChars(Field& f) {
  // Size 10 starts at column 68 and ends at 77.
  const int x = kRightEnd + 1 - f.size;
  if (Loading()) LoadNulDigits(f);
  // Left-aligned in a field that ends in column 77, as the editor shows it.
  if (Drawing()) DrawAt(x, ui::PadRight(fieldState.FieldText, static_cast<Byte>(f.size), ' '));
  if (Editing()) EditDigits(UpTo(f.size, "0-9,A-D"), 'D', f.size, false, x);
  if (Storing()) StoreNulDigits(f);
}

void PackedDigits(Field& f) {
  // Each byte packs two digits, so the text and picture are twice as long as size.
  const std::size_t digits = 2 * std::size_t{f.size};
  if (Loading()) {
    std::string text = ui::ValuesToDigits(ui::UnpackDigits(f.Chars(0, f.size)));
    // The '9' picture takes no "=", so the first one is shown as a blank, and the text ends at the
    // first filler. For size 3, "12=34?" is edited as "12 34".
    const auto equals = text.find(kEqualsDigit);
    if (equals != std::string::npos) text[equals] = ' ';
    SetFieldText(text.substr(0, text.find(kFillerDigit)));
  }
  if (Drawing()) DrawText(ui::PadRight(fieldState.FieldText, static_cast<Byte>(digits), ' '));
  if (Editing()) EditDigits(UpTo(digits, "0-9"), '9', digits, false, formState.FieldColumn);
  if (Storing()) {
    // The blank that stood for "=" goes back as "=".
    std::string text = fieldState.FieldText.substr(0, digits);
    std::replace(text.begin(), text.end(), ' ', kEqualsDigit);
    // Pads to full length before packing: "12=34" in size 3 gets one filler and becomes "12=34?"
    // again.
    text.append(digits - text.size(), kFillerDigit);
    f.PutChars(0, ui::PackDigits(ui::DigitsToValues(text), static_cast<Byte>(f.size)));
  }
}

void CountedChars(Field& f) {
  if (f.Get(0) > f.size) f.Set(0, 0);
  // Here the bytes after the count are the characters themselves, not digit values.
  if (Loading()) SetFieldText(f.Chars(1, std::min<std::size_t>(f.Get(0), f.size)));
  if (Drawing()) DrawPadded(f);
  if (Editing()) EditDigits(DigitHint(f), '9', f.size, false, formState.FieldColumn);
  if (Storing()) {
    const std::string text = fieldState.FieldText.substr(0, f.size);
    f.Set(0, static_cast<Byte>(text.size()));
    f.PutChars(1, text);
    f.Fill(text.size() + 1, f.size - text.size(), 0);
    // Although characters are stored, the sum is taken over their digit values, as for the other
    // checked types.
    f.Set(std::size_t{f.size} + 1, CheckByte(text));
  }
}

void MacroCodes(Field& f) {
  if (Loading()) {
    std::string text;
    for (std::size_t i = 0; i < f.size; ++i) {
      if (i > 0) text += ' ';
      text += TwoDigits(f.Get(i));
    }
    SetFieldText(text);
  }
  // Worked out from the loaded text, before drawing and editing, so both use the same start: "01
  // 02 03" has 8 characters and begins at column 70, ending at 77.
  const int x = kRightEnd + 1 - static_cast<int>(fieldState.FieldText.size());
  if (Drawing()) DrawAt(x, fieldState.FieldText);
  if (Editing()) {
    ShowFieldHint("Up to " + SizeText(f) + " Macro Codes");
    // The added 1 makes up for the last group having no space after it: 8 characters give 9 / 3 =
    // 3 groups and the picture "99 99 99".
    const std::size_t groups = (fieldState.FieldText.size() + 1) / kMacroStride;
    std::string picture;
    for (std::size_t i = 0; i < groups; ++i) picture += i == 0 ? "99" : " 99";
    SetFieldText(EditPicture(fieldState.FieldText, picture, static_cast<Byte>(x),
                             formState.FieldRow, kNoInsertMark, true)
                     .Text);
  }
  if (Storing()) {
    const std::size_t groups =
        std::min<std::size_t>((fieldState.FieldText.size() + 1) / kMacroStride, f.size);
    for (std::size_t i = 0; i < groups; ++i) {
      // Group i starts at character 3 * i, so the third code of "01 02 03" is read from index 6.
      f.Set(i, static_cast<Byte>(ui::StrToInt(fieldState.FieldText.substr(i * kMacroStride, 2))));
    }
  }
}

}  // namespace forms::field
