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
  while (editorState.EditBuffer.size() < editorState.EditCursor) {
    char pic = line.PictureAt(static_cast<Byte>(editorState.EditBuffer.size() + 1));
    editorState.EditBuffer += IsLiteral(pic) ? pic : ' ';
  }
}

void TypeIn(const Line& line, char ch) {
  if (editorState.InsertMode) {
    if (TextLength() >= line.Width()) {
      RefuseKey();
      return;
    }
    if (editorState.EditCursor <= TextLength())
      editorState.EditBuffer.insert(editorState.EditCursor - 1, 1, ' ');
  }
  LengthenToCursor(line);
  editorState.EditBuffer[editorState.EditCursor - 1] = ch;
  ++editorState.EditCursor;
  StepOverLiterals(line);
}

}  // namespace

void StepOverLiterals(const Line& line) {
  while (editorState.EditCursor < line.Width() && IsLiteral(line.PictureAt(editorState.EditCursor)))
    ++editorState.EditCursor;
  if (editorState.EditCursor > line.Width())
    editorState.EditCursor = std::max<Byte>(line.Width(), 1);
}

void TypeKey(const Line& line) {
  switch (TestTyped(line.PictureAt(editorState.EditCursor), ui::keyboardState.KeyChar,
                    editorState.EditCursor, editorState.EditBuffer)) {
    case Typed::kAccept: TypeIn(line, static_cast<char>(ui::keyboardState.KeyChar)); break;
    case Typed::kRefuse: RefuseKey(); break;
    case Typed::kIgnore: break;
    case Typed::kReplace:
      editorState.EditBuffer.assign(1, static_cast<char>(ui::keyboardState.KeyChar));
      editorState.EditCursor = 1;
      break;
    case Typed::kInvalid: pc::con::WriteLn(kInvalidPicture); break;
  }
}

}  // namespace forms::detail
