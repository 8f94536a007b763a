// EditPicture: edits one line in place, position by position against a
// picture.
#include <string>

#include "forms/editor_internal.h"
#include "pc/console.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window_palette.h"

namespace forms {
namespace detail {

// Runs the keyboard loop that edits one field. The text, the cursor counted from 1 and the running
// flag live in the shared editorState; each pass redraws the whole field, places the cursor, reads
// a key and lets ActOnKey act on it. When that returns true the loop ends, and the last key goes
// back to the caller with the text.
void ShowCursorShape() {
  if (editorState.InsertMode) {
    ui::InsertCursor();
  } else {
    ui::NormalCursor();
  }
}

}  // namespace detail

namespace {

void Draw(const detail::Line& line) {
  detail::WriteField(line.x, line.y, ui::PadRight(editorState.EditBuffer, line.Width(), ' '));
}

}  // namespace

Edited EditPicture(std::string_view initial, std::string_view picture, Byte x, Byte y,
                   Byte insertColumn, bool noDelete) {
  detail::Line line{picture.substr(0, detail::kMaxEditText), x, y, insertColumn, noDelete};
  const std::string start(initial.substr(0, line.Width()));
  editorState.EditBuffer = start;
  editorState.EditCursor = 1;
  editorState.SavedAttr = ui::consoleState.TextAttr;
  editorState.Editing = true;
  detail::ShowCursorShape();
  ui::Key end;
  while (editorState.Editing) {
    ui::consoleState.TextAttr = ui::paletteState.PanelAttr;
    Draw(line);
    pc::con::PlaceCursor(x + editorState.EditCursor - 1, y);
    end = ui::GetKey();
    if (detail::ActOnKey(line)) editorState.Editing = false;
  }
  // The comparison is with the start text after its cut to the picture's width, so shortening an
  // over-long initial value does not count as a change.
  if (editorState.EditBuffer != start) ui::stringsState.SettingsChanged = true;
  ui::consoleState.TextAttr = editorState.SavedAttr;
  Draw(line);
  pc::con::PlaceCursor(x, y);
  return {editorState.EditBuffer, end};
}

}  // namespace forms
