// Field definitions and the field types: the 56-byte FieldDef record and
// EditField, which runs the handler of a record's type.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/types.h"

namespace forms {

using pc::Byte;
using pc::Word;

inline constexpr std::size_t kFieldDefSize = 56;
inline constexpr std::size_t kMaxLabel = 40;

// FieldDef Flags bits.
inline constexpr Byte kFieldStarred = 1 << 0;  // marker "*" instead of a space
inline constexpr Byte kFieldReadOnly = 1 << 1;

// ItemNumber values with their own prefix.
inline constexpr Word kItemNoPrefix = 0;
inline constexpr Word kItemNoPrefixToo = 998;
inline constexpr Word kItemIndented = 999;

// The forty field types, by the code a record's FieldType holds; their
// handlers, sizes and widths are in the type table of EditField.
enum class FieldKind : std::int16_t {
  kWholeByte = 1,  // a number 0 to Size in one byte
  kDigits = 2,
  kDialDigits = 3,
  kFixedDigits = 4,
  kAmount = 5,
  kTwentieths = 6,
  kAreaIndex = 7,
  kYesNo = 8,  // bit Size of a byte, YES or NO
  kHours = 9,
  kMacroCodes = 10,
  kDigitValues = 12,
  kHalfHour = 13,
  kAmountTo255 = 15,
  kDirectory = 21,
  kText = 22,  // a length byte and Size characters
  kFixedText = 23,
  kDateTime = 24,
  kBlankDigits = 26,
  kLetterText = 27,
  kPaddedText = 28,
  kCheckedDigits = 29,
  kCheckedFixedDigits = 30,
  kDigitChars = 31,
  kFileName = 32,
  kAreaString = 33,
  kWholeFrom1 = 34,  // a number 1 to Size in one byte
  kWholeWord = 35,
  kDialPattern = 36,
  kMoney = 37,
  kTextRow = 38,  // a line of text: never current, no value
  kPackedTime = 39,
  kPackedDigits = 41,
  kTime = 44,
  kMonthDay = 45,
  kPackedHourMinute = 46,
  kCountedChars = 47,
  kRouting = 48,
  kExchange = 50,
  kToneChars = 51,
  kNulText = 52,
};
// The code of a kind, as FieldDef stores it.
constexpr std::int16_t CodeOf(FieldKind kind) { return static_cast<std::int16_t>(kind); }

struct FieldDef {
  Word ItemNumber = 0;
  std::string Label;  // at most 40 characters
  Word ValueOffset = 0;
  std::int16_t FieldType = 0;
  Word Size = 0;
  std::int16_t Page = 0;  // from 1; 0 ends the array
  std::int16_t Row = 0;   // from 1 within the page
  std::int16_t HelpTopic = 0;
  Byte Flags = 0;
  bool operator==(const FieldDef&) const = default;
};

// The record from its 56 bytes, and back (little-endian, byte by byte). A
// label length byte over 40 reads as 40 characters.
FieldDef ReadFieldDef(std::span<const Byte, kFieldDefSize> bytes);
void WriteFieldDef(const FieldDef& def, std::span<Byte, kFieldDefSize> bytes);

enum class FieldMode { kShow, kEdit };

// Runs the handler of fields[index - 1]'s type on the value buffer: show
// loads and draws; edit also edits and stores. Records, sizes and offsets
// that do not fit the buffer are shown as far as sound and never edited.
void EditField(std::span<Byte> values, std::span<const FieldDef> fields, Word index,
               FieldMode mode);

// The hint of the current field on the form's bottom bar.
void ShowFieldHint(std::string_view text);
// False (after the "Read-Only Field" hint and one key) for a read-only
// current record.
bool FieldEditable();

}  // namespace forms
