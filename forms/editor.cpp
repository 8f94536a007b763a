// Line editor state, start-up and the insert/overwrite switch.
#include "forms/editor.h"

#include "forms/editor_internal.h"
#include "pc/state.h"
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

void RefuseKey() { ui::Beep(kRefusedKeyHz); }

}  // namespace detail
}  // namespace forms
