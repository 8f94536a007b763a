// EditField: the table of type codes and the guards every record passes
// before its handler runs.
#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "forms/field_types.h"
#include "forms/form.h"
#include "pc/console.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "ui/strings.h"

namespace forms {
namespace {

using field::Field;
using field::Handler;

// Where a value starts on its row.
enum class Anchor : Byte {
  kField,   // at FieldColumn
  kDollar,  // one column left of FieldColumn, for its "$"
  kEnd77,   // right-aligned to end in column 77
};

// As a maxSize this turns the upper limit off, because the clamp in EditField can then never lower
// a Size.
constexpr Word kAnySize = std::numeric_limits<Word>::max();
constexpr Word kTextMax = field::kMaxFieldText;
constexpr Word kByteMax = std::numeric_limits<Byte>::max();
constexpr Word kBitMax = 7;
constexpr Word kRoutingBitMax = 6;  // two bits
// The kAreaString row owns one byte more than this: a length byte and three characters, whatever
// the Size.
constexpr Word kAreaLength = 3;
constexpr Word kDirectoryMax = 40;
constexpr Word kPackedBytesMax = 16;  // 32 digits
constexpr Word kMacroCodesMax = 20;   // 60 characters
// Last column of a kEnd77 value: one of width 10 starts at 77 + 1 - 10 = 68 and fills columns 68
// to 77.
constexpr int kRightEnd = 77;

int DigitsOf(Word size) { return static_cast<int>(ui::IntToStr(size).size()); }

// One type code: its handler, the Size a record may have, the bytes it owns
// (fixed + perSize x Size) and the columns its value takes.
struct TypeRow {
  FieldKind kind;
  Handler handle;
  // Inclusive limits. EditField clamps Size to them, and a record whose Size had to change counts
  // as unsound.
  Word minSize, maxSize;
  // These must match what the handler reads and writes, since it is handed exactly this many
  // bytes. With fixed 2 and perSize 1, a Size of 10 gives 12 bytes.
  Word fixed, perSize;
  // Called with the clamped Size; the result decides only whether the value fits the window.
  int (*width)(Word size);
  Anchor anchor = Anchor::kField;
};

int BySize(Word s) { return s; }
// A packed byte shows as two digits.
int Twice(Word s) { return 2 * s; }
// Size is the largest value here, not a length, so 255 needs three columns.
int NumberWidth(Word s) { return DigitsOf(s); }
// At least two digits, then the three columns of ":00": Size 5 takes 5 columns, Size 100 takes 6.
int HoursWidth(Word s) { return std::max(DigitsOf(s), 2) + 3; }
int Width3(Word) { return 3; }
int Width5(Word) { return 5; }
int AmountWidth(Word) { return 6; }  // "$" and up to 12.75
int Width7(Word) { return 7; }
int Width8(Word) { return 8; }
int Width11(Word) { return 11; }
int Width14(Word) { return 14; }
// Two characters for each byte with one separator between neighbours, so 3 bytes take 8 columns.
// Without the test, Size 0 would give -1. Packed times share this layout: 5 columns for 2 bytes, 8
// for 3.
int MacroWidth(Word s) { return s == 0 ? 0 : 3 * s - 1; }
int ExchangeWidth(Word s) { return std::max<int>(s, 3); }
// Even with no width, a record needs its row inside the window and its start column no more than
// one past the right edge.
int NoWidth(Word) { return 0; }

// FindKind takes the first row with a matching code, so each kind belongs here once; the order is
// otherwise free. The array's length is deduced, so a new row needs no count changed.
constexpr std::array kKinds{
    // Whole numbers.
    TypeRow{FieldKind::kWholeByte, field::WholeByte, 0, kByteMax, 1, 0, NumberWidth},
    TypeRow{FieldKind::kWholeFrom1, field::WholeFrom1, 0, kByteMax, 1, 0, NumberWidth},
    TypeRow{FieldKind::kWholeWord, field::WholeWord, 0, kAnySize, 2, 0, NumberWidth},
    TypeRow{FieldKind::kTwentieths, field::Twentieths, 0, kAnySize, 2, 0, Width3},
    TypeRow{FieldKind::kHours, field::Hours, 0, kByteMax, 1, 0, HoursWidth},
    // Amounts.
    TypeRow{FieldKind::kAmount, field::Amount, 0, kAnySize, 1, 0, AmountWidth, Anchor::kDollar},
    TypeRow{FieldKind::kAmountTo255, field::AmountTo255, 0, kAnySize, 1, 0, AmountWidth,
            Anchor::kDollar},
    TypeRow{FieldKind::kMoney, field::Money, 0, kAnySize, 3, 0, Width7},
    // Digit strings.
    TypeRow{FieldKind::kDigits, field::Digits, 0, kTextMax, 1, 1, BySize},
    TypeRow{FieldKind::kDialDigits, field::DialDigits, 0, kTextMax, 1, 1, BySize},
    TypeRow{FieldKind::kFixedDigits, field::FixedDigits, 0, kTextMax, 1, 1, BySize},
    TypeRow{FieldKind::kCheckedDigits, field::CheckedDigits, 0, kTextMax, 2, 1, BySize},
    TypeRow{FieldKind::kCheckedFixedDigits, field::CheckedFixedDigits, 0, kTextMax, 2, 1, BySize},
    TypeRow{FieldKind::kDigitValues, field::DigitValues, 0, kTextMax, 0, 1, BySize},
    TypeRow{FieldKind::kBlankDigits, field::BlankDigits, 0, kTextMax, 0, 1, BySize},
    TypeRow{FieldKind::kDigitChars, field::DigitChars, 0, kTextMax, 1, 1, BySize},
    TypeRow{FieldKind::kToneChars, field::ToneChars, 0, kTextMax, 1, 1, BySize, Anchor::kEnd77},
    TypeRow{FieldKind::kPackedDigits, field::PackedDigits, 0, kPackedBytesMax, 0, 1, Twice},
    TypeRow{FieldKind::kCountedChars, field::CountedChars, 0, kTextMax, 2, 1, BySize},
    TypeRow{FieldKind::kMacroCodes, field::MacroCodes, 0, kMacroCodesMax, 0, 1, MacroWidth,
            Anchor::kEnd77},
    // Telephone codes and choices.
    TypeRow{FieldKind::kAreaIndex, field::AreaIndex, 0, kAnySize, 1, 0, Width3},
    TypeRow{FieldKind::kAreaString, field::AreaString, 0, kAreaLength, kAreaLength + 1, 0, Width3},
    TypeRow{FieldKind::kExchange, field::Exchange, 0, kTextMax, 1, 1, ExchangeWidth},
    TypeRow{FieldKind::kDialPattern, field::DialPattern, 0, kAnySize, 1, 0, Width11},
    TypeRow{FieldKind::kRouting, field::Routing, 0, kRoutingBitMax, 1, 0, Width8},
    // Yes/no switch.
    TypeRow{FieldKind::kYesNo, field::YesNo, 0, kBitMax, 1, 0, Width3},
    // Texts.
    TypeRow{FieldKind::kText, field::Text, 0, kTextMax, 1, 1, BySize},
    TypeRow{FieldKind::kDirectory, field::Directory, 0, kDirectoryMax, 1, 1, BySize},
    TypeRow{FieldKind::kFixedText, field::FixedText, 0, kTextMax, 0, 1, BySize},
    TypeRow{FieldKind::kLetterText, field::LetterText, 0, kTextMax, 0, 1, BySize},
    TypeRow{FieldKind::kPaddedText, field::PaddedText, 0, kTextMax, 0, 1, BySize},
    TypeRow{FieldKind::kFileName, field::FileName, 0, kAnySize, 8, 0, Width8},
    TypeRow{FieldKind::kNulText, field::NulText, 0, kTextMax, 1, 1, BySize},
    // Times and dates.
    TypeRow{FieldKind::kHalfHour, field::HalfHour, 0, kAnySize, 4, 0, Width5},
    TypeRow{FieldKind::kDateTime, field::DateTime, 0, kAnySize, 5, 0, Width14},
    TypeRow{FieldKind::kPackedTime, field::PackedTime, 2, 3, 0, 1, MacroWidth},
    TypeRow{FieldKind::kTime, field::Time, 0, kAnySize, 3, 0, Width8},
    TypeRow{FieldKind::kMonthDay, field::MonthDay, 0, kAnySize, 2, 0, Width5},
    TypeRow{FieldKind::kPackedHourMinute, field::PackedHourMinute, 0, kAnySize, 2, 0, Width5},
    // Text row.
    TypeRow{FieldKind::kTextRow, field::TextRow, 0, kAnySize, 0, 0, NoWidth},
};

// The pointer leads into the constant table and stays valid; null means that no row has this code.
const TypeRow* FindKind(std::int16_t code) {
  for (const TypeRow& k : kKinds) {
    if (CodeOf(k.kind) == code) return &k;
  }
  return nullptr;
}

// Window column of the value's first character. Only the right-aligned anchor depends on the
// width.
int StartColumn(const TypeRow& kind, int width) {
  switch (kind.anchor) {
    case Anchor::kDollar: return formState.FieldColumn - 1;
    case Anchor::kEnd77: return kRightEnd + 1 - width;
    case Anchor::kField: break;
  }
  return formState.FieldColumn;
}

// The value lies wholly inside the current window.
bool FitsWindow(const TypeRow& kind, Word size) {
  // The viewport's corners are inclusive, hence the + 1 in both sizes below, while FieldColumn and
  // FieldRow count from 1 inside the window.
  const pc::con::Rect vp = pc::con::Viewport();
  const int width = kind.width(size);
  const int x = StartColumn(kind, width);
  return x >= 1 && x + width - 1 <= vp.x2 - vp.x1 + 1 && formState.FieldRow >= 1 &&
         formState.FieldRow <= vp.y2 - vp.y1 + 1;
}

// An unsound record in edit mode: a hint and one key for the form loop.
void RefuseEdit() {
  ShowFieldHint("Invalid Field Definition");
  pc::con::PlaceCursor(formState.FieldColumn, formState.FieldRow);
  ui::GetKey();
}

// Load and Draw run in every mode, Edit and Store only in edit mode. Repairs that a handler makes
// ahead of its Loading() test depend on none of these flags, so they can change the values in a
// mode that only shows them.
void SetSteps(FieldMode mode) {
  const bool edit = mode == FieldMode::kEdit;
  field::fieldState.Load = true;
  field::fieldState.Draw = true;
  field::fieldState.Edit = edit;
  field::fieldState.Store = edit;
}

}  // namespace

// Runs one record through its handler. The index counts from 1. The guards go from index to type
// code to byte range to Size and window, because each one relies on the result of those before it.
void EditField(std::span<Byte> values, std::span<const FieldDef> fields, Word index,
               FieldMode mode) {
  field::FieldState& state = field::fieldState;
  state.CurrentIndex = index;
  SetSteps(mode);
  if (index < 1 || index > fields.size()) {
    // No record belongs to this index, so the current record and its text are emptied rather than
    // left over from the field before.
    state.Current = {};
    state.FieldText.clear();
    if (mode == FieldMode::kEdit) RefuseEdit();
    return;
  }
  const FieldDef& def = fields[index - 1];
  state.Current = def;
  const TypeRow* kind = FindKind(def.FieldType);
  if (kind == nullptr) {
    ui::MessageBox("Unknown Token " + ui::IntToStr(def.FieldType));
    return;
  }
  // The handler works with the clamped Size even when the record is unsound. A kYesNo record with
  // Size 9 runs with 7, and the difference from def.Size makes it unsound below.
  const Word size = std::clamp(def.Size, kind->minSize, kind->maxSize);
  // Computed in std::size_t so that neither the product nor the sum with the offset wraps at the
  // Word limit. A kText record of Size 10 owns 1 + 1 x 10 = 11 bytes; at offset 90 of 100 values
  // it would end at 101 and is not inside.
  const std::size_t extent = kind->fixed + std::size_t{kind->perSize} * size;
  const bool inside = std::size_t{def.ValueOffset} + extent <= values.size();
  const bool sound = inside && size == def.Size && FitsWindow(*kind, size);
  // Load and Draw stay on, so a record that lies inside the values can still show what it holds,
  // but nothing is edited or stored.
  if (!sound) {
    state.Edit = false;
    state.Store = false;
  }
  if (inside) {
    // The handler's offset 0 is the record's first byte, and its view ends with the record's last
    // one.
    Field f{values.subspan(def.ValueOffset, extent), size, sound};
    kind->handle(f);
  } else {
    // The handler is skipped, so the text of the field before has to be removed here.
    state.FieldText.clear();
  }
  // Comes after the handler, so its drawing is done before the hint appears and the key is
  // awaited.
  if (mode == FieldMode::kEdit && !sound) RefuseEdit();
}

}  // namespace forms
