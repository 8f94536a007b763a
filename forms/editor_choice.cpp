// EditChoice: cycles a field through up to five texts with the Space bar.
#include "forms/editor_internal.h"
#include "pc/console.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window_palette.h"

namespace forms {
namespace {

constexpr Byte kLastChoice = 4;

Byte LastChoice(const std::array<std::string, 5>& choices) {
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
  if (ui::KeyExtended) {
    if (detail::EndsEditingScan(ui::KeyCode)) return true;
  } else if (detail::EndsEditingChar(ui::KeyCode)) {
    return true;
  } else if (ui::KeyCode == ui::kKeySpace) {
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
  editorState.SavedAttr = ui::TextAttr;
  if (index <= kLastChoice) EditWork = ChoiceText(choices, index);
  if (show) ui::WriteAt(x, y, EditWork);
  if (!edit) return;
  editorState.Editing = true;
  while (editorState.Editing) {
    if (index > last) index = 0;
    EditBuffer = ChoiceText(choices, index);
    ui::TextAttr = ui::PanelAttr;
    ui::WriteAt(x, y, EditBuffer);
    pc::con::PlaceCursor(x, y);
    ui::GetKey();
    if (ChoiceKey(index, last)) editorState.Editing = false;
    EditBuffer = ChoiceText(choices, index);
    ui::TextAttr = editorState.SavedAttr;
    ui::WriteAt(x, y, EditBuffer);
  }
  if (EditBuffer != EditWork) ui::SettingsChanged = true;
}

}  // namespace forms
