// Line editor state, start-up and the insert/overwrite switch.
#include "forms/editor.h"

#include "forms/editor_internal.h"
#include "pc/state.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace forms {

EditorState editorState;
namespace {
pc::StateRecord<EditorState> editorRecord{"forms/editor", editorState};
}  // namespace

void InitEditor() { InsertMode = false; }

void ToggleInsertMode() {
  InsertMode = !InsertMode;
  ui::NormalCursor();
}

namespace detail {

namespace {
constexpr Byte kKeyCtrlT = 20;
constexpr Byte kKeyCtrlU = 21;
}  // namespace

void RefuseKey() { ui::Beep(kRefusedKeyHz); }

bool EndsEditingScan(Byte scan) {
  return (scan >= ui::kScanF1 && scan <= ui::kScanF10) || scan == ui::kScanUp ||
         scan == ui::kScanDown || scan == ui::kScanPgUp || scan == ui::kScanPgDn ||
         scan == ui::kScanShiftTab || scan == ui::kScanAltR;
}

bool EndsEditingChar(Byte code) {
  return code == ui::kKeyTab || code == ui::kKeyEnter || code == kKeyCtrlT || code == kKeyCtrlU ||
         code == ui::kKeyEsc;
}

}  // namespace detail
}  // namespace forms
