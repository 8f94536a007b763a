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
  if (CurrentPage >= PageTitles.size()) return {};
  return PageTitles[CurrentPage].substr(0, kTitleShown);
}

// A number right-aligned in two columns (a longer one kept whole).
std::string Indicator(long n) {
  std::string s = std::to_string(n);
  return s.size() < kIndicatorWidth ? ui::PadLeft(s, kIndicatorWidth, ' ') : s;
}

// FirstScreen plus the screens scrolled, rounded half away from zero.
long ScreenNumber() {
  double scrolled = static_cast<double>(TopOffset) / (ScreenRows - 1);
  return std::lround(rows::PageOf(CurrentPage).FirstScreen + scrolled);
}

void DrawTopBar() {
  ui::TextAttr = ui::PanelAttr;
  ui::ClearArea(1, 1, ui::kScreenColumns, 1);
  ui::PokeText(kBarTextColumn, 1, PageTitle());
  rows::DrawInsertMark();
  ui::TextAttr = ui::PanelAttr;
  ui::WriteAt(kPageColumn, 1,
              "Page " + Indicator(ScreenNumber()) + " of " + Indicator(ScreenTotal));
}

void DrawPageMarks(std::span<const FieldDef> fields) {
  bool up = CurrentPage > 1 || TopOffset > 0;
  bool down = CurrentPage < PageCount || rows::MoreScreens(fields);
  ui::TextAttr = ui::PanelAttr;
  ui::WriteAt(kPgUpColumn, ui::ScreenLines, up ? "PgUp" : kNoMark);
  ui::WriteAt(kPgDnColumn, ui::ScreenLines, down ? "PgDn" : kNoMark);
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
  ui::PokeText(LabelColumn, row, text);
  int column = LabelColumn + static_cast<int>(text.size());
  if (column % 2 == 1) ++column;
  con::PlaceCursor(column, row);
  if (f.FieldType == rows::kTextRowType) return;
  // The leader ends at the value column, or at the screen's edge.
  int target = std::min<int>(ValueColumn, ui::kScreenColumns);
  while (column < target) {
    int pairs = (target - column - 1) / 2;
    std::string leader(1, ' ');
    leader += ui::Replicate(". ", static_cast<Byte>(pairs));
    con::Write(leader);
    column = con::CursorColumn();
  }
}

void DrawFields(std::span<Byte> values, std::span<const FieldDef> fields) {
  long top = TopRecord;
  long rowLimit = rows::RowOf(fields, top) + ScreenRows;
  for (long j = 0; j <= ScreenRows - 1; ++j) {
    long r = top + j;
    if (!rows::OnPage(fields, r, CurrentPage) || rows::RowOf(fields, r) >= rowLimit) break;
    if (!rows::Placeable(fields, r)) continue;
    Byte row = rows::ScreenRowOf(fields, r);
    DrawLabel(Record(fields, r), row);
    FieldColumn = ValueColumn;
    FieldRow = row;
    EditField(values, fields, static_cast<Word>(r), FieldMode::kShow);
  }
}

}  // namespace

void rows::DrawInsertMark() {
  ui::TextAttr = ui::PanelAccentAttr;
  ui::WriteAt(rows::kInsertColumn, 1, InsertMode ? "Insert" : "      ");
}

void DrawFormScreen(std::span<Byte> values, std::span<const FieldDef> fields) {
  rows::FitScreenRows();
  ui::TextAttr = ui::CurrentSlot().Attr;
  DrawTopBar();
  DrawPageMarks(fields);
  ui::TextAttr = ui::MainAttr;
  ui::ClearArea(kAreaLeft, kAreaTop, kAreaRight, ui::ScreenLines - kBarRows);
  DrawFields(values, fields);
}

}  // namespace forms
