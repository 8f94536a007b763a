// Shared by the field type handlers: the module state, the bytes one call
// of a handler owns, and the steps every handler runs.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "forms/field.h"
#include "pc/types.h"

namespace forms::field {

// Where the editors write "Insert" when Ins changes the mode: nowhere for
// most types, column 48 of the top bar for the text of types 21 and 22.
inline constexpr Byte kNoInsertMark = 0;
inline constexpr Byte kTextInsertColumn = 48;

inline constexpr std::size_t kMaxFieldText = 60;
inline constexpr int kByteBits = 8;

struct FieldState {
  std::string FieldText;  // the current field's value as text
  Word CurrentIndex = 0;  // the record EditField runs, from 1
  FieldDef Current;       // a copy of that record
  bool Load = false, Draw = false, Edit = false, Store = false;  // step flags
  bool operator==(const FieldState&) const = default;
};
extern FieldState fieldState;

// The value bytes of one record: exactly what its type owns, inside the
// caller's buffer. Reads past them give 0 and writes past them, or to a
// record that is only shown, change nothing.
struct Field {
  std::span<Byte> bytes;
  Word size = 0;          // the record's Size, at most what its type holds
  bool writable = false;  // false: checks and stores change nothing

  Byte Get(std::size_t i) const;
  void Set(std::size_t i, Byte b);
  Word GetWord(std::size_t i) const;
  void SetWord(std::size_t i, Word w);
  void Fill(std::size_t from, std::size_t count, Byte b);
  // count bytes from `from` as characters.
  std::string Chars(std::size_t from, std::size_t count) const;
  // The characters of s from `from` on.
  void PutChars(std::size_t from, std::string_view s);
  // Length byte at `from`, then that many characters (at most max).
  std::string String(std::size_t from, std::size_t max) const;
};

using Handler = void (*)(Field&);

// Step flags of the current call.
inline bool Loading() { return fieldState.Load; }
inline bool Drawing() { return fieldState.Draw; }
inline bool Storing() { return fieldState.Store; }
// The Edit step runs and the record may be edited (FieldEditable).
bool Editing();

// FieldText := s, cut to its capacity.
void SetFieldText(std::string_view s);
// Writes s at window-relative (x, y) in TextAttr, straight into video
// memory, cut at the window's edges: nothing lands outside the window.
void PutText(int x, int y, std::string_view s);
// PutText at column x of FieldRow.
void DrawAt(int x, std::string_view s);
// DrawAt(FieldColumn, s).
void DrawText(std::string_view s);
// Decimal with leading zeros to two digits; a longer number keeps its first two.
std::string TwoDigits(int n);
// Decimal with a leading "0" below 10.
std::string TwoDigitsAtLeast(int n);
// s with every character c removed.
std::string Without(std::string_view s, char c);
// The size as decimal text.
std::string SizeText(const Field& f);

// Digit characters up to the first NUL (codes 31, 51 and 50): FieldText
// from them, and back followed by NUL bytes to the end of Size + 1 bytes.
void LoadNulDigits(const Field& f);
void StoreNulDigits(Field& f);

// Handlers by type code.
void WholeByte(Field& f);           // 1
void WholeFrom1(Field& f);          // 34
void WholeWord(Field& f);           // 35
void Twentieths(Field& f);          // 6
void Hours(Field& f);               // 9
void Amount(Field& f);              // 5
void AmountTo255(Field& f);         // 15
void Money(Field& f);               // 37
void Digits(Field& f);              // 2
void DialDigits(Field& f);          // 3
void FixedDigits(Field& f);         // 4
void CheckedDigits(Field& f);       // 29
void CheckedFixedDigits(Field& f);  // 30
void DigitValues(Field& f);         // 12
void BlankDigits(Field& f);         // 26
void DigitChars(Field& f);          // 31
void ToneChars(Field& f);           // 51
void PackedDigits(Field& f);        // 41
void CountedChars(Field& f);        // 47
void MacroCodes(Field& f);          // 10
void AreaIndex(Field& f);           // 7
void AreaString(Field& f);          // 33
void Exchange(Field& f);            // 50
void DialPattern(Field& f);         // 36
void Routing(Field& f);             // 48
void YesNo(Field& f);               // 8
void Text(Field& f);                // 22
void Directory(Field& f);           // 21
void FixedText(Field& f);           // 23
void LetterText(Field& f);          // 27
void PaddedText(Field& f);          // 28
void FileName(Field& f);            // 32
void NulText(Field& f);             // 52
void HalfHour(Field& f);            // 13
void DateTime(Field& f);            // 24
void PackedTime(Field& f);          // 39
void Time(Field& f);                // 44
void MonthDay(Field& f);            // 45
void PackedHourMinute(Field& f);    // 46
void TextRow(Field& f);             // 38

}  // namespace forms::field
