// The picture-driven line editor, its validating editors and the choice
// editor. Texts are CP437 byte strings; inputs longer than their capacity
// are cut. The key that ended an edit stays in the key globals of
// ui/keyboard.h.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "pc/types.h"
#include "ui/keyboard.h"

namespace forms {

using pc::Byte;

struct EditorState {
  std::string EditBuffer;   // the text being edited; after an edit, the result
  Byte EditCursor = 1;      // 1-based position in EditBuffer
  bool InsertMode = false;  // typing inserts rather than overwrites
  std::string EditWork;     // value a validating editor carries between passes
  bool Editing = false;     // the key loop of EditPicture or EditChoice runs
  Byte SavedAttr = 0;       // TextAttr at entry, for the redraw at the end
  bool operator==(const EditorState&) const = default;
};
extern EditorState editorState;

// Module initialisation: overwrite mode.
void InitEditor();
// Flips InsertMode and sets the normal cursor shape.
void ToggleInsertMode();

// What EditPicture leaves: the text, and the key that ended the edit (also
// in the key globals).
struct Edited {
  std::string Text;
  ui::Key End;
};
Edited EditPicture(std::string_view initial, std::string_view picture, Byte x, Byte y,
                   Byte insertColumn, bool noDelete);
std::string EditNumberRange(std::string_view initial, Byte x, Byte y, Byte insertColumn,
                            std::string_view min, std::string_view max, bool fixed);
std::string EditDecimal(std::string_view initial, Byte x, Byte y, Byte insertColumn,
                        std::string_view max);
std::string EditMoney(std::string_view initial, Byte x, Byte y, Byte insertColumn,
                      std::string_view max);
std::string EditAreaCode(std::string_view initial, Byte x, Byte y, Byte insertColumn);
std::string EditExchange(std::string_view initial, Byte x, Byte y, Byte insertColumn);
std::string EditHalfHour(std::string_view initial, Byte x, Byte y, Byte insertColumn);
std::string EditTime(std::string_view initial, Byte x, Byte y, Byte insertColumn);
std::string EditDateTime(std::string_view initial, Byte x, Byte y, Byte insertColumn);
std::string EditDirectory(std::string_view initial, Byte width, Byte x, Byte y, Byte insertColumn,
                          bool checkDirectory);
// Index (0-4) of the chosen text, updated in place.
void EditChoice(Byte& index, const std::array<std::string, 5>& choices, Byte x, Byte y, bool show,
                bool edit);

}  // namespace forms
