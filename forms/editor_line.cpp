// EditPicture: edits one line in place, position by position against a
// picture.
#include <algorithm>
#include <string>

#include "forms/editor_internal.h"
#include "pc/console.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/strings.h"
#include "ui/window_palette.h"

namespace forms {
namespace {

using detail::IsLiteral;
using detail::RefuseKey;
using detail::Typed;

constexpr Byte kKeyCtrlL = 12;
constexpr Byte kKeyCtrlT = 20;
constexpr Byte kKeyCtrlU = 21;
constexpr std::string_view kInvalidPicture = "ERROR, INVALID PICTURE";
constexpr std::string_view kInsertMark = "Insert";
constexpr std::string_view kNoInsertMark = "      ";
constexpr Byte kInsertMarkRow = 1;

struct Line {
  std::string_view picture;
  Byte x, y, insertColumn;
  bool noDelete;
  Byte Width() const { return static_cast<Byte>(picture.size()); }
  char PictureAt(Byte pos) const {
    return pos >= 1 && pos <= picture.size() ? picture[pos - 1] : '\0';
  }
};

Byte TextLength() { return static_cast<Byte>(EditBuffer.size()); }

void ShowCursorShape() {
  if (InsertMode) {
    ui::InsertCursor();
  } else {
    ui::NormalCursor();
  }
}

void Draw(const Line& line) {
  ui::WriteAt(line.x, line.y, ui::PadRight(EditBuffer, line.Width(), ' '));
}

// Forward over literal positions, never past the picture's last position.
void StepOverLiterals(const Line& line) {
  while (EditCursor < line.Width() && IsLiteral(line.PictureAt(EditCursor))) ++EditCursor;
  if (EditCursor > line.Width()) EditCursor = std::max<Byte>(line.Width(), 1);
}

void KeyHome() { EditCursor = 1; }

void KeyEnd(const Line& line) {
  char first = line.PictureAt(1);
  bool single = first == '!' || first == 'R';
  if (TextLength() < line.Width() && !single) {
    EditCursor = static_cast<Byte>(TextLength() + 1);
  } else {
    EditCursor = std::max<Byte>(TextLength(), 1);
  }
}

void KeyLeft(const Line& line) {
  if (EditCursor <= 1) return;
  --EditCursor;
  while (EditCursor > 1 && IsLiteral(line.PictureAt(EditCursor))) --EditCursor;
}

void KeyRight(const Line& line) {
  if (EditCursor >= TextLength()) return;
  ++EditCursor;
  StepOverLiterals(line);
}

void KeyIns(const Line& line) {
  ToggleInsertMode();
  ShowCursorShape();
  if (line.insertColumn == 0) return;
  ui::TextAttr = ui::PanelAccentAttr;
  ui::WriteAt(line.insertColumn, kInsertMarkRow, InsertMode ? kInsertMark : kNoInsertMark);
}

void KeyDel(const Line& line) {
  if (line.noDelete) {
    RefuseKey();
    return;
  }
  if (EditCursor <= TextLength()) EditBuffer.erase(EditCursor - 1, 1);
}

void KeyClear(const Line& line) {
  if (line.noDelete) {
    RefuseKey();
    return;
  }
  EditBuffer.clear();
  EditCursor = 1;
}

void KeyBackspace(const Line& line) {
  Byte before = static_cast<Byte>(EditCursor - 1);
  if (EditCursor <= 1 || line.noDelete || (before <= TextLength() && EditBuffer[before - 1] == '.')) {
    RefuseKey();
    return;
  }
  if (before <= TextLength()) EditBuffer.erase(before - 1, 1);
  EditCursor = before;
}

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

void KeyTyped(const Line& line) {
  switch (detail::TestTyped(line.PictureAt(EditCursor), ui::KeyChar, EditCursor, EditBuffer)) {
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

bool EndsEditing(Byte scan) {
  return (scan >= ui::kScanF1 && scan <= ui::kScanF10) || scan == ui::kScanUp ||
         scan == ui::kScanDown || scan == ui::kScanPgUp || scan == ui::kScanPgDn ||
         scan == ui::kScanShiftTab || scan == ui::kScanAltR;
}

// Acts on an extended key; true when it ends editing.
bool ExtendedKey(const Line& line) {
  switch (ui::KeyCode) {
    case ui::kScanHome: KeyHome(); return false;
    case ui::kScanEnd: KeyEnd(line); return false;
    case ui::kScanLeft: KeyLeft(line); return false;
    case ui::kScanRight: KeyRight(line); return false;
    case ui::kScanIns: KeyIns(line); return false;
    case ui::kScanDel: KeyDel(line); return false;
    default: break;
  }
  if (EndsEditing(ui::KeyCode)) return true;
  RefuseKey();
  return false;
}

// Acts on an ordinary key; true when it ends editing.
bool OrdinaryKey(const Line& line) {
  switch (ui::KeyCode) {
    case ui::kKeyTab:
    case ui::kKeyEnter:
    case kKeyCtrlT:
    case kKeyCtrlU:
    case ui::kKeyEsc:
      return true;
    case kKeyCtrlL: KeyClear(line); return false;
    case ui::kKeyBackspace: KeyBackspace(line); return false;
    default: KeyTyped(line); return false;
  }
}

}  // namespace

std::string EditPicture(std::string_view initial, std::string_view picture, Byte x, Byte y,
                        Byte insertColumn, bool noDelete) {
  Line line{picture.substr(0, detail::kMaxEditText), x, y, insertColumn, noDelete};
  const std::string start(initial.substr(0, line.Width()));
  EditBuffer = start;
  EditCursor = 1;
  editorState.SavedAttr = ui::TextAttr;
  editorState.Editing = true;
  ShowCursorShape();
  while (editorState.Editing) {
    ui::TextAttr = ui::PanelAttr;
    Draw(line);
    pc::con::PlaceCursor(x + EditCursor - 1, y);
    ui::GetKey();
    if (ui::KeyExtended ? ExtendedKey(line) : OrdinaryKey(line)) editorState.Editing = false;
  }
  if (EditBuffer != start) ui::SettingsChanged = true;
  ui::TextAttr = editorState.SavedAttr;
  Draw(line);
  pc::con::PlaceCursor(x, y);
  return EditBuffer;
}

}  // namespace forms
