// The form loop: edit the current field, then act on the key that ended
// the edit; and EditForm, which runs the loop in a window of its own.
#include "forms/editor.h"
#include "forms/form.h"
#include "forms/form_rows.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/strings.h"
#include "ui/window.h"
#include "ui/window_palette.h"

namespace forms {
namespace {

using rows::Current;
using rows::OnPage;
using rows::RowOf;
using rows::SamePage;

constexpr Byte kHintColumn = 40;
constexpr Byte kHintEndColumn = 68;
constexpr Byte kBarTextColumn = 5;

// The row below which the records of this screen lie.
long RowLimit(std::span<const FieldDef> fields) {
  return RowOf(fields, formState.TopRecord) + formState.ScreenRows;
}

bool LastOffset() { return formState.FieldOffset >= formState.ScreenRows - 1; }

void NextField(std::span<const FieldDef> fields, bool withinScreen) {
  long c = Current();
  bool next = SamePage(fields, c, c + 1) && !LastOffset() &&
              (!withinScreen || RowOf(fields, c) < RowLimit(fields));
  formState.FieldOffset = next ? formState.FieldOffset + 1 : 0;
}

void PreviousField(std::span<const FieldDef> fields) {
  if (formState.FieldOffset > 0) {
    --formState.FieldOffset;
    return;
  }
  while (!LastOffset() && OnPage(fields, Current() + 1, formState.CurrentPage) &&
         RowOf(fields, Current() + 1) < RowLimit(fields)) {
    ++formState.FieldOffset;
  }
}

// Ins inside a field's editor changes InsertMode too; the bar's mark
// follows once the field is left.
void RefreshInsertMark() {
  Byte saved = ui::consoleState.TextAttr;
  rows::DrawInsertMark();
  ui::consoleState.TextAttr = saved;
}

void ToggleInsert() {
  ToggleInsertMode();
  rows::DrawInsertMark();
  ui::consoleState.TextAttr = ui::paletteState.MainAttr;
}

// The help popup of the current field; the form's color comes back after it.
void FieldHelp(std::span<const FieldDef> fields) {
  const Byte attr = ui::consoleState.TextAttr;
  ShowFieldHelp(fields);
  ui::consoleState.TextAttr = attr;
}

// Acts on the key that ended the edit; true when the form goes on. Sets
// redraw when another screen or page is due.
bool ActOnKey(std::span<const FieldDef> fields, std::span<const PageDef> pages, bool& redraw) {
  if (!ui::keyboardState.KeyExtended) {
    if (ui::keyboardState.KeyCode == ui::kKeyEsc) return false;
    if (ui::keyboardState.KeyCode == ui::kKeyEnter) NextField(fields, false);
    return true;
  }
  switch (ui::ScanOf(ui::keyboardState.KeyCode)) {
    case ui::Scan::kDown: NextField(fields, true); break;
    case ui::Scan::kUp: PreviousField(fields); break;
    case ui::Scan::kPgUp: redraw = rows::PageUp(fields); break;
    case ui::Scan::kPgDn: redraw = rows::PageDown(fields, pages); break;
    case ui::Scan::kF1: FieldHelp(fields); break;
    case ui::Scan::kIns: ToggleInsert(); break;
    default: break;
  }
  return true;
}

// Text rows, and rows without a place on the screen, are never current.
void SkipUneditable(std::span<const FieldDef> fields) {
  while (
      rows::Record(fields, Current()).FieldType == rows::kTextRowType ||
      (OnPage(fields, Current(), formState.CurrentPage) && !rows::Placeable(fields, Current()))) {
    ++formState.FieldOffset;
  }
}

}  // namespace

void RunForm(std::span<Byte> values, std::span<const FieldDef> fields,
             std::span<const PageDef> pages) {
  rows::FitScreenRows();
  formState.FormWindow = ui::windowState.CurrentWindow;
  bool redraw = true;
  formState.TopOffset = 0;
  for (bool running = true; running;) {
    FindPageStart(fields);
    formState.TopRecord = static_cast<Word>(formState.TopRecord + formState.TopOffset);
    if (redraw) DrawFormScreen(values, fields, pages);
    redraw = false;
    SkipUneditable(fields);
    if (!OnPage(fields, Current(), formState.CurrentPage)) {
      ui::MessageBox("Only Text Found on Page");
      return;
    }
    formState.FieldColumn = formState.ValueColumn;
    formState.FieldRow = rows::ScreenRowOf(fields, Current());
    ui::NormalCursor();
    EditField(values, fields, static_cast<Word>(Current()), FieldMode::kEdit);
    RefreshInsertMark();
    running = ActOnKey(fields, pages, redraw);
  }
}

void EditForm(std::span<Byte> values, std::span<const FieldDef> fields,
              std::span<const PageDef> pages) {
  if (formState.ValueColumn < 1 || formState.ValueColumn > ui::kScreenColumns) {
    ui::MessageBox("Value column " + ui::IntToStr(formState.ValueColumn) + " is off the screen");
    return;
  }
  ui::consoleState.TextAttr = ui::paletteState.MainAttr;
  formState.ScreenRows = rows::RowsForLines();
  ui::OpenWindow({1, 1, ui::kScreenColumns, ui::screenState.ScreenLines}, ui::Frame::kNone);
  formState.HintColumn = kHintColumn;
  formState.HintEndColumn = kHintEndColumn;
  ui::consoleState.TextAttr = ui::paletteState.PanelAttr;
  ui::ClearArea(1, ui::screenState.ScreenLines, ui::kScreenColumns, ui::screenState.ScreenLines);
  ui::WriteAt(kBarTextColumn, ui::screenState.ScreenLines, "Esc=Exit  F1=Help");
  ui::consoleState.TextAttr = ui::paletteState.MainAttr;
  RunForm(values, fields, pages);
  ui::CloseWindow();
}

}  // namespace forms
