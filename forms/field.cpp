// The field-definition record, the hint line, the read-only test and the
// helpers every field type shares.
#include <algorithm>
#include <string>

#include "forms/field_types.h"
#include "forms/form.h"
#include "pc/console.h"
#include "pc/state.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"
#include "ui/window_palette.h"

namespace forms {
namespace field {

// Gives the field handlers bounds-checked access to their value bytes, clipped drawing, and the
// conversion between a FieldDef and its byte record. Handlers share fieldState: text goes into
// FieldText from the bytes and is drawn, edited and stored from there. Positions come from
// formState and are relative to the current viewport, so the right window must be current before
// drawing. The hint line switches to the form window for its own output and then goes back.
FieldState fieldState;

namespace {

pc::StateRecord<FieldState> record{"forms/field", fieldState};

namespace con = pc::con;

}  // namespace

// A read past the end gives 0, so a handler whose size exceeds the buffer still gets a defined
// value.
Byte Field::Get(std::size_t i) const { return i < bytes.size() ? bytes[i] : 0; }

void Field::Set(std::size_t i, Byte b) {
  // A write past the end or to a read-only buffer is dropped silently; callers that go on to read
  // the byte must expect the old value.
  if (writable && i < bytes.size()) bytes[i] = b;
}

Word Field::GetWord(std::size_t i) const {
  // Low byte first: 0x34 followed by 0x12 gives 0x1234. If only the low byte lies inside the
  // buffer, the high half reads as 0.
  return static_cast<Word>(Get(i) | (Get(i + 1) << field::kByteBits));
}

void Field::SetWord(std::size_t i, Word w) {
  Set(i, static_cast<Byte>(w));
  Set(i + 1, static_cast<Byte>(w >> kByteBits));
}

void Field::Fill(std::size_t from, std::size_t count, Byte b) {
  for (std::size_t i = 0; i < count; ++i) Set(from + i, b);
}

std::string Field::Chars(std::size_t from, std::size_t count) const {
  std::string s;
  // Stops at the end of the buffer, so the result can be shorter than count.
  for (std::size_t i = 0; i < count && from + i < bytes.size(); ++i) {
    s += static_cast<char>(bytes[from + i]);
  }
  return s;
}

void Field::PutChars(std::size_t from, std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) Set(from + i, static_cast<Byte>(s[i]));
}

std::string Field::String(std::size_t from, std::size_t max) const {
  return Chars(from + 1, std::min<std::size_t>(Get(from), max));
}

// The order matters: FieldEditable may show a hint and wait for a key, so it must run only in edit
// mode. Call this once per handler run, since a second call on a read-only field would wait again.
bool Editing() { return fieldState.Edit && FieldEditable(); }

void SetFieldText(std::string_view s) {
  fieldState.FieldText = std::string(s.substr(0, kMaxFieldText));
}

void PutText(int x, int y, std::string_view s) {
  con::Rect vp = con::Viewport();
  const int columns = vp.x2 - vp.x1 + 1;
  const int rows = vp.y2 - vp.y1 + 1;
  if (y < 1 || y > rows || x > columns || s.empty()) return;
  if (x < 1) {
    // Text starting left of the viewport loses its hidden part: "ABCD" at x = -1 skips 2
    // characters and "CD" is drawn at column 1.
    const auto skip = static_cast<std::size_t>(1 - x);
    if (skip >= s.size()) return;
    s.remove_prefix(skip);
    x = 1;
  }
  // Cuts at the right edge: in 80 columns, x = 78 leaves room for 3 characters.
  s = s.substr(0, static_cast<std::size_t>(columns - x + 1));
  // Both the viewport corner and x, y count from 1, hence the minus 1 when they are added.
  ui::PokeText(static_cast<Byte>(vp.x1 + x - 1), static_cast<Byte>(vp.y1 + y - 1), s);
}

void DrawAt(int x, std::string_view s) { PutText(x, formState.FieldRow, s); }

void DrawText(std::string_view s) { DrawAt(formState.FieldColumn, s); }

std::string TwoDigits(int n) { return ui::PadLeft(ui::IntToStr(n), 2, '0'); }

std::string TwoDigitsAtLeast(int n) {
  // Only 0 to 9 get a leading zero: 7 gives "07", while 123 and -5 stay as they are.
  std::string digits = n < 10 && n >= 0 ? std::string(1, '0') : std::string();
  digits += ui::IntToStr(n);
  return digits;
}

std::string Without(std::string_view s, char c) {
  std::string r;
  for (char ch : s) {
    if (ch != c) r += ch;
  }
  return r;
}

std::string SizeText(const Field& f) { return ui::IntToStr(f.size); }

}  // namespace field

namespace {

constexpr std::size_t kItemOffset = 0;
// A length byte at 2 and 40 characters at 3 to 42 put the next value at the odd offset 43. The
// words are therefore read and written byte by byte, not through a struct laid over the record.
constexpr std::size_t kLabelOffset = 2;
constexpr std::size_t kValueOffsetOffset = 43;
constexpr std::size_t kTypeOffset = 45;
constexpr std::size_t kSizeOffset = 47;
constexpr std::size_t kPageOffset = 49;
constexpr std::size_t kRowOffset = 51;
constexpr std::size_t kHelpOffset = 53;
constexpr std::size_t kFlagsOffset = 55;
constexpr std::size_t kMaxHint = 76;

Word ReadWord(std::span<const Byte, kFieldDefSize> b, std::size_t at) {
  return static_cast<Word>(b[at] | (b[at + 1] << field::kByteBits));
}

void WriteWord(std::span<Byte, kFieldDefSize> b, std::size_t at, Word w) {
  b[at] = static_cast<Byte>(w);
  b[at + 1] = static_cast<Byte>(w >> field::kByteBits);
}

}  // namespace

FieldDef ReadFieldDef(std::span<const Byte, kFieldDefSize> bytes) {
  FieldDef d;
  d.ItemNumber = ReadWord(bytes, kItemOffset);
  const std::size_t length = std::min<std::size_t>(bytes[kLabelOffset], kMaxLabel);
  for (std::size_t i = 0; i < length; ++i) {
    d.Label += static_cast<char>(bytes[kLabelOffset + 1 + i]);
  }
  d.ValueOffset = ReadWord(bytes, kValueOffsetOffset);
  d.FieldType = static_cast<std::int16_t>(ReadWord(bytes, kTypeOffset));
  d.Size = ReadWord(bytes, kSizeOffset);
  d.Page = static_cast<std::int16_t>(ReadWord(bytes, kPageOffset));
  d.Row = static_cast<std::int16_t>(ReadWord(bytes, kRowOffset));
  d.HelpTopic = static_cast<std::int16_t>(ReadWord(bytes, kHelpOffset));
  d.Flags = bytes[kFlagsOffset];
  return d;
}

void WriteFieldDef(const FieldDef& def, std::span<Byte, kFieldDefSize> bytes) {
  // Clearing first leaves zeros after a short label, so equal definitions give equal bytes instead
  // of keeping remains of an earlier record.
  std::fill(bytes.begin(), bytes.end(), Byte{0});
  WriteWord(bytes, kItemOffset, def.ItemNumber);
  const std::size_t length = std::min(def.Label.size(), kMaxLabel);
  bytes[kLabelOffset] = static_cast<Byte>(length);
  for (std::size_t i = 0; i < length; ++i) {
    bytes[kLabelOffset + 1 + i] = static_cast<Byte>(def.Label[i]);
  }
  WriteWord(bytes, kValueOffsetOffset, def.ValueOffset);
  WriteWord(bytes, kTypeOffset, static_cast<Word>(def.FieldType));
  WriteWord(bytes, kSizeOffset, def.Size);
  WriteWord(bytes, kPageOffset, static_cast<Word>(def.Page));
  WriteWord(bytes, kRowOffset, static_cast<Word>(def.Row));
  WriteWord(bytes, kHelpOffset, static_cast<Word>(def.HelpTopic));
  bytes[kFlagsOffset] = def.Flags;
}

void ShowFieldHint(std::string_view text) {
  // Without an open form window there is no bar to write on.
  if (formState.FormWindow > ui::kLastWindow ||
      ui::windowState.WindowTable[formState.FormWindow].Kind == ui::WindowKind::kFree)
    return;
  text = text.substr(0, kMaxHint);
  const Byte previous = ui::windowState.CurrentWindow;
  ui::GotoWindow(formState.FormWindow);
  ui::consoleState.TextAttr = ui::paletteState.PanelAccentAttr;
  const int row = ui::windowState.WindowTable[formState.FormWindow].Height;
  const int end = formState.HintColumn + static_cast<int>(text.size());
  // Blanks wipe the rest of a longer earlier hint. With HintColumn 3, HintEndColumn 40 and 10
  // characters, end is 13 and 27 blanks cover columns 13 to 39; a hint reaching the end still gets
  // one blank.
  const int spaces = std::max(formState.HintEndColumn - end, 1);
  field::PutText(formState.HintColumn, row,
                 std::string(text) + std::string(static_cast<std::size_t>(spaces), ' '));
  ui::GotoWindow(previous);
  // The colour becomes MainAttr, not the one in force before the call, so a caller needing another
  // must set it again.
  ui::consoleState.TextAttr = ui::paletteState.MainAttr;
}

bool FieldEditable() {
  if ((field::fieldState.Current.Flags & kFieldReadOnly) == 0) return true;
  ShowFieldHint("Read-Only Field");
  // Puts the cursor back on the field after the hint was drawn; the key read next only
  // acknowledges the hint and is discarded.
  pc::con::PlaceCursor(formState.FieldColumn, formState.FieldRow);
  ui::GetKey();
  return false;
}

}  // namespace forms
