// Drawing one screen of a form: the top bar, the PgUp/PgDn marks and the
// labelled field rows with their dot leaders and values.
#include <algorithm>
#include <cmath>
#include <string>

#include "forms/editor.h"
#include "forms/form.h"
#include "forms/form_rows.h"
#include "pc/console.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"
#include "ui/window_palette.h"

namespace forms {
namespace {

namespace con = pc::con;
using rows::Record;

constexpr Byte kBarTextColumn = 5;
constexpr std::size_t kTitleShown = 34;
constexpr Byte kPageColumn = ui::kScreenColumns + 1 - 16;  // 65
constexpr Byte kPgUpColumn = ui::kScreenColumns + 1 - 13;  // 68
constexpr Byte kPgDnColumn = ui::kScreenColumns + 1 - 7;   // 74
// The field rows are cleared across the whole width: labels without a
// prefix start in column 1, and a value may reach column 80.
constexpr Byte kAreaLeft = 1;
constexpr Byte kAreaRight = ui::kScreenColumns;
constexpr Byte kAreaTop = 4;
constexpr Byte kBarRows = 3;  // rows below the field area
constexpr Byte kIndicatorWidth = 2;
constexpr std::string_view kNoMark = "    ";

std::string PageTitle() {
  if (formState.CurrentPage >= formState.PageTitles.size()) return {};
  return formState.PageTitles[formState.CurrentPage].substr(0, kTitleShown);
}

// A number right-aligned in two columns (a longer one kept whole).
std::string Indicator(long n) {
  std::string s = std::to_string(n);
  return s.size() < kIndicatorWidth ? ui::PadLeft(s, kIndicatorWidth, ' ') : s;
}

// FirstScreen plus the screens scrolled, rounded half away from zero.
long ScreenNumber(std::span<const PageDef> pages) {
  double scrolled = static_cast<double>(formState.TopOffset) / (formState.ScreenRows - 1);
  return std::lround(rows::PageOf(pages, formState.CurrentPage).FirstScreen + scrolled);
}

void DrawTopBar(std::span<const PageDef> pages) {
  ui::consoleState.TextAttr = ui::paletteState.PanelAttr;
  ui::ClearArea(1, 1, ui::kScreenColumns, 1);
  ui::PokeText(kBarTextColumn, 1, PageTitle());
  rows::DrawInsertMark();
  ui::consoleState.TextAttr = ui::paletteState.PanelAttr;
  ui::WriteAt(kPageColumn, 1,
              "Page " + Indicator(ScreenNumber(pages)) + " of " + Indicator(formState.ScreenTotal));
}

void DrawPageMarks(std::span<const FieldDef> fields, std::span<const PageDef> pages) {
  bool up = formState.CurrentPage > 1 || formState.TopOffset > 0;
  bool down = formState.CurrentPage < formState.PageCount || rows::MoreScreens(fields, pages);
  ui::consoleState.TextAttr = ui::paletteState.PanelAttr;
  ui::WriteAt(kPgUpColumn, ui::screenState.ScreenLines, up ? "PgUp" : kNoMark);
  ui::WriteAt(kPgDnColumn, ui::screenState.ScreenLines, down ? "PgDn" : kNoMark);
}

std::string_view Prefix(const FieldDef& f) {
  if (f.ItemNumber == kItemNoPrefix || f.ItemNumber == kItemNoPrefixToo) return "";
  if (f.ItemNumber == kItemIndented) return "     ";
  return (f.Flags & kFieldStarred) ? "   *" : "    ";
}

// Label and dot leader of one record; the cursor ends where the value goes.
// Labels go straight into video memory, so a control character in one
// shows as its glyph and cannot move the cursor or scroll the form (the
// form window starts at column 1, row 1).
void DrawLabel(const FieldDef& f, Byte row) {
  std::string text = std::string(Prefix(f)) + ui::Trim(f.Label).substr(0, kMaxLabel);
  ui::PokeText(kLabelColumn, row, text);
  int column = kLabelColumn + static_cast<int>(text.size());
  if (column % 2 == 1) ++column;
  con::PlaceCursor(column, row);
  if (f.FieldType == rows::kTextRowType) return;
  // The leader ends at the value column, or at the screen's edge.
  int target = std::min<int>(formState.ValueColumn, ui::kScreenColumns);
  while (column < target) {
    int pairs = (target - column - 1) / 2;
    std::string leader(1, ' ');
    leader += ui::Replicate(". ", static_cast<Byte>(pairs));
    con::Write(leader);
    column = con::CursorColumn();
  }
}

void DrawFields(std::span<Byte> values, std::span<const FieldDef> fields) {
  long top = formState.TopRecord;
  long rowLimit = rows::RowOf(fields, top) + formState.ScreenRows;
  for (long j = 0; j <= formState.ScreenRows - 1; ++j) {
    long r = top + j;
    if (!rows::OnPage(fields, r, formState.CurrentPage) || rows::RowOf(fields, r) >= rowLimit)
      break;
    if (!rows::Placeable(fields, r)) continue;
    Byte row = rows::ScreenRowOf(fields, r);
    DrawLabel(Record(fields, r), row);
    formState.FieldColumn = formState.ValueColumn;
    formState.FieldRow = row;
    EditField(values, fields, static_cast<Word>(r), FieldMode::kShow);
  }
}

}  // namespace

void rows::DrawInsertMark() {
  ui::consoleState.TextAttr = ui::paletteState.PanelAccentAttr;
  ui::WriteAt(rows::kInsertColumn, 1, editorState.InsertMode ? "Insert" : "      ");
}

void DrawFormScreen(std::span<Byte> values, std::span<const FieldDef> fields,
                    std::span<const PageDef> pages) {
  rows::FitScreenRows();
  ui::consoleState.TextAttr = ui::CurrentSlot().Attr;
  DrawTopBar(pages);
  DrawPageMarks(fields, pages);
  ui::consoleState.TextAttr = ui::paletteState.MainAttr;
  ui::ClearArea(kAreaLeft, kAreaTop, kAreaRight, ui::screenState.ScreenLines - kBarRows);
  DrawFields(values, fields);
}

}  // namespace forms
