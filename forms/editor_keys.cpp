// The keys of EditPicture: movement, deletion, the insert switch and the
// keys that end editing.
#include <algorithm>

#include "forms/editor_internal.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/window_palette.h"

namespace forms::detail {
namespace {

// Carries out one key press on the field being edited. ActOnKey sends extended keys and ordinary
// keys to separate handlers, which change the text and cursor in editorState and report whether
// the edit is over. The cursor is 1-based and may stand one past the text, so the deleting keys
// compare it with the text length before they erase. Keys that a handler cannot use are refused
// with a beep.
constexpr Byte kKeyCtrlL = 12;
constexpr std::string_view kInsertMark = "Insert";
// Six blanks, as wide as "Insert", so that writing them erases the mark.
constexpr std::string_view kNoInsertMark = "      ";
constexpr Byte kInsertMarkRow = 1;

void KeyHome() { editorState.EditCursor = 1; }

void KeyEnd(const Line& line) {
  char first = line.PictureAt(1);
  bool single = first == '!' || first == 'R';
  // End goes to the free position after the text: 3 characters in a field of 5 give position 4. In
  // a full field, or one whose picture starts with '!' or 'R', it stops on the last character, or
  // at 1 when the text is empty.
  if (TextLength() < line.Width() && !single) {
    editorState.EditCursor = static_cast<Byte>(TextLength() + 1);
  } else {
    editorState.EditCursor = std::max<Byte>(TextLength(), 1);
  }
}

void KeyLeft(const Line& line) {
  if (editorState.EditCursor <= 1) return;
  --editorState.EditCursor;
  // Stops at position 1 even if that is a literal, so the cursor never reaches 0.
  while (editorState.EditCursor > 1 && IsLiteral(line.PictureAt(editorState.EditCursor)))
    --editorState.EditCursor;
}

void KeyRight(const Line& line) {
  // Right stops on the last character; only End moves on to the free position after it.
  if (editorState.EditCursor >= TextLength()) return;
  ++editorState.EditCursor;
  StepOverLiterals(line);
}

void KeyIns(const Line& line) {
  ToggleInsertMode();
  // Must follow ToggleInsertMode, which sets the normal cursor in both modes.
  ShowCursorShape();
  // Column 0 means that the field shows no insert mark.
  if (line.insertColumn == 0) return;
  ui::consoleState.TextAttr = ui::paletteState.PanelAccentAttr;
  ui::WriteAt(line.insertColumn, kInsertMarkRow,
              editorState.InsertMode ? kInsertMark : kNoInsertMark);
}

void KeyDel(const Line& line) {
  if (line.noDelete) {
    RefuseKey();
    return;
  }
  // Past the end of the text there is nothing to erase, and Del does nothing, without a beep.
  if (editorState.EditCursor <= TextLength())
    editorState.EditBuffer.erase(editorState.EditCursor - 1, 1);
}

void KeyClear(const Line& line) {
  if (line.noDelete) {
    RefuseKey();
    return;
  }
  editorState.EditBuffer.clear();
  editorState.EditCursor = 1;
}

void KeyBackspace(const Line& line) {
  Byte before = static_cast<Byte>(editorState.EditCursor - 1);
  // A decimal point cannot be erased: in "12.5" with the cursor at 4, the character before it is
  // '.', so the key is refused. The length test comes first to keep the index inside the text.
  if (editorState.EditCursor <= 1 || line.noDelete ||
      (before <= TextLength() && editorState.EditBuffer[before - 1] == '.')) {
    RefuseKey();
    return;
  }
  if (before <= TextLength()) editorState.EditBuffer.erase(before - 1, 1);
  editorState.EditCursor = before;
}

// Acts on an extended key; true when it ends editing.
bool ExtendedKey(const Line& line) {
  switch (ui::ScanOf(ui::keyboardState.KeyCode)) {
    case ui::Scan::kHome: KeyHome(); return false;
    case ui::Scan::kEnd: KeyEnd(line); return false;
    case ui::Scan::kLeft: KeyLeft(line); return false;
    case ui::Scan::kRight: KeyRight(line); return false;
    case ui::Scan::kIns: KeyIns(line); return false;
    case ui::Scan::kDel: KeyDel(line); return false;
    default: break;
  }
  if (EndsEditingScan(ui::ScanOf(ui::keyboardState.KeyCode))) return true;
  RefuseKey();
  return false;
}

// Acts on an ordinary key; true when it ends editing.
bool OrdinaryKey(const Line& line) {
  // Ending keys are tested first, so that Tab, Enter and Esc never reach TypeKey as characters.
  if (EndsEditingChar(ui::keyboardState.KeyCode)) return true;
  switch (ui::keyboardState.KeyCode) {
    case kKeyCtrlL: KeyClear(line); return false;
    case ui::kKeyBackspace: KeyBackspace(line); return false;
    default: TypeKey(line); return false;
  }
}

}  // namespace

bool ActOnKey(const Line& line) {
  return ui::keyboardState.KeyExtended ? ExtendedKey(line) : OrdinaryKey(line);
}

}  // namespace forms::detail
