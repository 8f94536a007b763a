// Line editor state, start-up and the insert/overwrite switch.
#include "forms/editor.h"

#include "forms/editor_internal.h"
#include "pc/console.h"
#include "pc/state.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace forms {

// Holds the one state record that the line editors share, and the helpers they use to refuse keys,
// draw a field and recognise the keys that end an edit. The ending keys are split into scan codes
// and ordinary codes because the same number can mean different keys in the two sets.
EditorState editorState;
namespace {
pc::StateRecord<EditorState> editorRecord{"forms/editor", editorState};
}  // namespace

void InitEditor() { editorState.InsertMode = false; }

void ToggleInsertMode() {
  editorState.InsertMode = !editorState.InsertMode;
  ui::NormalCursor();
}

namespace detail {

namespace {
constexpr Byte kKeyCtrlT = 20;
constexpr Byte kKeyCtrlU = 21;
}  // namespace

void RefuseKey() { ui::Beep(kRefusedKeyHz); }

void WriteField(Byte x, Byte y, std::string_view s) {
  const pc::con::Rect vp = pc::con::Viewport();
  const int columns = vp.x2 - vp.x1 + 1;
  const int rows = vp.y2 - vp.y1 + 1;
  if (x < 1 || y < 1 || x > columns || y > rows) return;
  // From column x, columns - x + 1 cells remain: in an 80-column window, x = 78 leaves 3
  // characters.
  s = s.substr(0, static_cast<std::size_t>(columns - x + 1));
  ui::PokeText(static_cast<Byte>(vp.x1 + x - 1), static_cast<Byte>(vp.y1 + y - 1), s);
}

bool EndsEditingScan(ui::Scan scan) {
  // The function keys are tested as a range, which relies on F1 to F10 having consecutive scan
  // codes.
  return (scan >= ui::Scan::kF1 && scan <= ui::Scan::kF10) || scan == ui::Scan::kUp ||
         scan == ui::Scan::kDown || scan == ui::Scan::kPgUp || scan == ui::Scan::kPgDn ||
         scan == ui::Scan::kShiftTab || scan == ui::Scan::kAltR;
}

bool EndsEditingChar(Byte code) {
  return code == ui::kKeyTab || code == ui::kKeyEnter || code == kKeyCtrlT || code == kKeyCtrlU ||
         code == ui::kKeyEsc;
}

}  // namespace detail
}  // namespace forms
