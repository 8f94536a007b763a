// Texts: codes 22, 21, 23, 27, 28, 32 and 52, and the text row 38.
#include <string>

#include "forms/editor.h"
#include "forms/field_types.h"
#include "forms/form.h"
#include "ui/strings.h"

namespace forms::field {
namespace {

constexpr char kTextHint[] = "Text";
constexpr std::size_t kFileNameLength = 8;
constexpr char kAnyChar[] = "*";
constexpr char kLetterOrDigit[] = "a";

// One picture character for each column of the text. The count is passed as a Byte, so n must not
// exceed 255.
std::string Picture(const char* ch, std::size_t n) {
  return ui::Replicate(ch, static_cast<Byte>(n));
}

// Edits FieldText in place on the form but only returns the result; the caller has to put it back
// with SetFieldText.
std::string EditText(const char* ch, std::size_t n, Byte insertColumn = kNoInsertMark) {
  return EditPicture(fieldState.FieldText, Picture(ch, n), formState.ValueColumn,
                     formState.FieldRow, insertColumn, false)
      .Text;
}

// Codes 22 and 21: length byte and at most Size characters.
void LengthText(Field& f, const char* hint, bool directory) {
  // A length above Size cannot describe this record, so it becomes 0 and the text loads as empty.
  // The characters behind it stay until the next store.
  if (f.Get(0) > f.size) f.Set(0, 0);
  if (Loading()) SetFieldText(f.String(0, f.size));
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) {
    ShowFieldHint(hint);
    SetFieldText(directory
                     ? EditDirectory(fieldState.FieldText, static_cast<Byte>(f.size),
                                     formState.ValueColumn, formState.FieldRow, kNoInsertMark, true)
                     : EditText(kAnyChar, f.size, kTextInsertColumn));
  }
  if (Storing()) {
    const std::string text = fieldState.FieldText.substr(0, f.size);
    // Cleared first so that no remains of a longer text stay behind a shorter one: with Size 5,
    // "AB" is stored as 2, 'A', 'B', 0, 0, 0.
    f.Fill(0, std::size_t{f.size} + 1, 0);
    f.Set(0, static_cast<Byte>(text.size()));
    f.PutChars(1, text);
  }
}

// Codes 27, 28 and 32: n characters padded with spaces.
void SpacedText(Field& f, const char* picture, std::size_t n, const char* hint) {
  // The padding is taken off for editing and put back on storing, so spaces at the end of an entry
  // are not kept apart from padding.
  if (Loading()) SetFieldText(ui::Trim(f.Chars(0, n)));
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) {
    ShowFieldHint(hint);
    SetFieldText(EditText(picture, n));
  }
  if (Storing()) {
    // Spaces go in before the text, which then covers the front: "AB" in 8 bytes is followed by
    // six spaces.
    f.Fill(0, n, ' ');
    f.PutChars(0, fieldState.FieldText.substr(0, n));
  }
}

}  // namespace

void Text(Field& f) { LengthText(f, kTextHint, false); }

void Directory(Field& f) { LengthText(f, "File Path", true); }

// Unlike SpacedText, this loads the characters untrimmed and pads with zero bytes: "AB" with Size
// 4 becomes 'A', 'B', 0, 0.
void FixedText(Field& f) {
  if (Loading()) SetFieldText(f.Chars(0, f.size));
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) {
    ShowFieldHint(kTextHint);
    SetFieldText(EditText(kAnyChar, f.size));
  }
  if (Storing()) {
    f.Fill(0, f.size, 0);
    f.PutChars(0, fieldState.FieldText.substr(0, f.size));
  }
}

void LetterText(Field& f) { SpacedText(f, kLetterOrDigit, f.size, kTextHint); }

void PaddedText(Field& f) { SpacedText(f, kAnyChar, f.size, kTextHint); }

// The length is the constant 8 and not f.size, because the type table gives this code 8 bytes
// whatever its Size.
void FileName(Field& f) { SpacedText(f, kLetterOrDigit, kFileNameLength, "Filename  F5=Files"); }

void NulText(Field& f) {
  if (Loading()) {
    const std::string chars = f.Chars(0, f.size);
    // Cut at the first NUL, then trimmed. Without a NUL, find returns npos and substr keeps all
    // the characters.
    SetFieldText(ui::Trim(chars.substr(0, chars.find('\0'))));
  }
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) {
    ShowFieldHint(kTextHint);
    SetFieldText(EditText(kAnyChar, f.size));
  }
  if (Storing()) {
    f.Fill(0, f.size, ' ');
    f.PutChars(0, fieldState.FieldText.substr(0, f.size));
    // The terminator has a fixed place behind the Size characters, the extra byte in the type
    // table. With Size 4, "AB" is stored as 'A', 'B', two spaces and NUL.
    f.Set(f.size, 0);
  }
}

// The row owns no bytes and draws nothing here; clearing the text keeps the previous field's value
// from lingering.
void TextRow(Field&) {
  if (Loading()) fieldState.FieldText.clear();
}

}  // namespace forms::field
