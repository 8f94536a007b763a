// Private parts of the line editor: picture tests and shared helpers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "forms/editor.h"

namespace forms::detail {

inline constexpr std::size_t kMaxEditText = 80;  // EditBuffer, EditWork, pictures
inline constexpr std::size_t kMaxValidText = 40;
inline constexpr std::uint16_t kRefusedKeyHz = 1000;
inline constexpr std::uint16_t kFailedCheckHz = 800;

// What a typed character does under a picture character.
enum class Typed {
  kAccept,   // type it in
  kRefuse,   // beep, change nothing
  kIgnore,   // change nothing, no beep
  kReplace,  // the whole text becomes this one character
  kInvalid,  // the picture has no rule for this position
};

// Tests ch (upcased in place where the picture character asks for it)
// against picture character pic at 1-based position pos of text.
Typed TestTyped(char pic, Byte& ch, Byte pos, std::string_view text);

// The cursor steps over these picture characters.
bool IsLiteral(char pic);

// The field being edited by EditPicture.
struct Line {
  std::string_view picture;  // at most 80 characters
  Byte x, y, insertColumn;
  bool noDelete;
  Byte Width() const { return static_cast<Byte>(picture.size()); }
  // Picture character at 1-based pos; NUL outside the picture.
  char PictureAt(Byte pos) const {
    return pos >= 1 && pos <= picture.size() ? picture[pos - 1] : '\0';
  }
};

inline Byte TextLength() { return static_cast<Byte>(editorState.EditBuffer.size()); }

// Insert or normal cursor by InsertMode.
void ShowCursorShape();
// Forward over literal positions, never past the picture's last position.
void StepOverLiterals(const Line& line);
// Tests the typed KeyChar against the picture at the cursor and types it.
void TypeKey(const Line& line);
// Acts on the key just read; true when it ends editing.
bool ActOnKey(const Line& line);

// Beep for a refused key.
void RefuseKey();

// Writes s at (x, y) of the current window in TextAttr, straight into video
// memory and cut at the window's right edge: control characters show as
// their glyphs, and nothing wraps or scrolls.
void WriteField(Byte x, Byte y, std::string_view s);

// Extended keys (scan codes) and ordinary keys that end an edit.
bool EndsEditingScan(ui::Scan scan);
bool EndsEditingChar(Byte code);

}  // namespace forms::detail
