// A screen set up as the form engine leaves it for one field: the modules
// started, the form window current, the hint area and the field's place.
// Shared by the field tests and the field fuzz target (no gtest here).
#pragma once
#include "forms/editor.h"
#include "forms/field.h"
#include "forms/form.h"
#include "pc/console.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"
#include "ui/window_palette.h"

namespace fieldtest {

inline constexpr int kHintColumn = 40;
inline constexpr int kHintEnd = 68;

inline void StartFieldScreen(pc::Byte column, pc::Byte row) {
  ui::InitStrings();
  ui::DetectDisplay();
  ui::InitWindows();
  forms::InitEditor();
  ui::consoleState.TextAttr = ui::paletteState.MainAttr;
  pc::con::ClearViewport();
  forms::formState.FormWindow = ui::windowState.CurrentWindow;
  forms::formState.HintColumn = kHintColumn;
  forms::formState.HintEndColumn = kHintEnd;
  forms::formState.ValueColumn = column;
  forms::formState.FieldColumn = column;
  forms::formState.FieldRow = row;
}

}  // namespace fieldtest
