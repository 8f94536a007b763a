// Typing under the picture: a typed character goes in at the cursor, which
// then steps over literal positions.
#include <algorithm>

#include "forms/editor_internal.h"
#include "pc/console.h"
#include "ui/keyboard.h"

namespace forms::detail {
namespace {

constexpr std::string_view kInvalidPicture = "ERROR, INVALID PICTURE";

// Makes the text reach the cursor; positions skipped on the way take their
// literal from the picture.
void LengthenToCursor(const Line& line) {
  while (EditBuffer.size() < EditCursor) {
    char pic = line.PictureAt(static_cast<Byte>(EditBuffer.size() + 1));
    EditBuffer += IsLiteral(pic) ? pic : ' ';
  }
}

void TypeIn(const Line& line, char ch) {
  if (InsertMode) {
    if (TextLength() >= line.Width()) {
      RefuseKey();
      return;
    }
    if (EditCursor <= TextLength()) EditBuffer.insert(EditCursor - 1, 1, ' ');
  }
  LengthenToCursor(line);
  EditBuffer[EditCursor - 1] = ch;
  ++EditCursor;
  StepOverLiterals(line);
}

}  // namespace

void StepOverLiterals(const Line& line) {
  while (EditCursor < line.Width() && IsLiteral(line.PictureAt(EditCursor))) ++EditCursor;
  if (EditCursor > line.Width()) EditCursor = std::max<Byte>(line.Width(), 1);
}

void TypeKey(const Line& line) {
  switch (TestTyped(line.PictureAt(EditCursor), ui::KeyChar, EditCursor, EditBuffer)) {
    case Typed::kAccept:
      TypeIn(line, static_cast<char>(ui::KeyChar));
      break;
    case Typed::kRefuse:
      RefuseKey();
      break;
    case Typed::kIgnore:
      break;
    case Typed::kReplace:
      EditBuffer.assign(1, static_cast<char>(ui::KeyChar));
      EditCursor = 1;
      break;
    case Typed::kInvalid:
      pc::con::WriteLn(kInvalidPicture);
      break;
  }
}

}  // namespace forms::detail
