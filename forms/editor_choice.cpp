// EditChoice: cycles a field through up to five texts with the Space bar.
#include "forms/editor_internal.h"
#include "pc/console.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window_palette.h"

namespace forms {
namespace {

// Runs a field whose value is picked from a short list instead of typed. EditChoice draws the
// current text, waits for a key and lets ChoiceKey either move the index or end the edit. The
// index is the caller's own variable and changes at each Space, so Esc keeps the choice then
// showing. EditWork holds the text at entry, and a different text at the end marks the settings as
// changed.
constexpr Byte kLastChoice = 4;

Byte LastChoice(const std::array<std::string, 5>& choices) {
  // Searches from the end, so an empty text in the middle still counts as a choice. Stopping at 1
  // keeps the unsigned counter from wrapping.
  for (Byte i = kLastChoice; i >= 1; --i) {
    if (!choices[i].empty()) return i;
  }
  return 0;
}

std::string ChoiceText(const std::array<std::string, 5>& choices, Byte index) {
  return choices[index].substr(0, detail::kMaxEditText);
}

// Acts on the key read; true when it ends editing.
bool ChoiceKey(Byte& index, Byte last) {
  if (ui::keyboardState.KeyExtended) {
    if (detail::EndsEditingScan(ui::ScanOf(ui::keyboardState.KeyCode))) return true;
  } else if (detail::EndsEditingChar(ui::keyboardState.KeyCode)) {
    return true;
  } else if (ui::keyboardState.KeyCode == ui::kKeySpace) {
    // With last = 2, Space steps through 0, 1, 2 and back to 0.
    index = index >= last ? 0 : static_cast<Byte>(index + 1);
    return false;
  }
  detail::RefuseKey();
  return false;
}

}  // namespace

void EditChoice(Byte& index, const std::array<std::string, 5>& choices, Byte x, Byte y, bool show,
                bool edit) {
  const Byte last = LastChoice(choices);
  editorState.SavedAttr = ui::consoleState.TextAttr;
  if (index <= kLastChoice) editorState.EditWork = ChoiceText(choices, index);
  if (show) ui::WriteAt(x, y, editorState.EditWork);
  if (!edit) return;
  editorState.Editing = true;
  while (editorState.Editing) {
    if (index > last) index = 0;
    editorState.EditBuffer = ChoiceText(choices, index);
    ui::consoleState.TextAttr = ui::paletteState.PanelAttr;
    ui::WriteAt(x, y, editorState.EditBuffer);
    pc::con::PlaceCursor(x, y);
    ui::GetKey();
    if (ChoiceKey(index, last)) editorState.Editing = false;
    editorState.EditBuffer = ChoiceText(choices, index);
    // The panel colour lasts only while a key is awaited; the text is then redrawn in the entry
    // colour.
    ui::consoleState.TextAttr = editorState.SavedAttr;
    ui::WriteAt(x, y, editorState.EditBuffer);
  }
  if (editorState.EditBuffer != editorState.EditWork) ui::stringsState.SettingsChanged = true;
}

}  // namespace forms
