// Locating pages and screens: the first record of a page, PgUp and PgDn.
#include <string>

#include "forms/form.h"
#include "forms/form_rows.h"
#include "pc/console.h"
#include "pc/program.h"
#include "ui/message.h"
#include "ui/sound.h"
#include "ui/strings.h"

namespace forms {
namespace {

using rows::OnPage;
using rows::RowOf;

// Turns PgUp and PgDn into new values of CurrentPage, TopRecord and TopOffset; drawing is left to
// the caller, which redraws on a true result. FindPageStart puts TopRecord on the first record of
// the page, and TopOffset counts records from there to the top of the screen.
constexpr std::uint16_t kEndTone = 800;
// Inconsistent form data ends the program with this code.
constexpr int kExitBadForm = 0;

long Top() { return static_cast<long>(formState.TopRecord) + formState.TopOffset; }

// Rows compared as 16-bit unsigned numbers.
Word RowWord(std::span<const FieldDef> fields, long r) {
  return static_cast<Word>(RowOf(fields, r));
}

// An earlier screen of the current page.
void PreviousScreen(std::span<const FieldDef> fields) {
  // RunForm has already added TopOffset to TopRecord, so without this reset Top() would count the
  // offset twice.
  FindPageStart(fields);
  long ref = Top();
  // With 19 rows and a top record in row 20 the limit is 1, and the loop backs up to row 1.
  Word limit = static_cast<Word>(RowWord(fields, ref) - formState.ScreenRows);
  while (formState.TopOffset > 0 && OnPage(fields, Top() - 1, formState.CurrentPage) &&
         RowWord(fields, Top() - 1) >= limit) {
    --formState.TopOffset;
  }
  if (!OnPage(fields, Top(), formState.CurrentPage) || RowWord(fields, Top()) < limit) {
    ui::MessageBox("Error locating previous page");
    pc::Halt(kExitBadForm);
  }
}

// The last screen of the previous page.
void PreviousPage(std::span<const FieldDef> fields) {
  --formState.CurrentPage;
  FindPageStart(fields);
  formState.TopOffset = 0;
  while (rows::SamePage(fields, Top() + 1, formState.TopRecord)) ++formState.TopOffset;
  long last = RowOf(fields, Top());
  // First row of the screen that holds the last record: with 19 rows and a last row of 25, 19 *
  // (24 / 19) + 1 = 20.
  long start = formState.ScreenRows * ((last - 1) / formState.ScreenRows) + 1;
  while (formState.TopOffset > 0 && RowOf(fields, Top() - 1) >= start) --formState.TopOffset;
}

void NextScreen(std::span<const FieldDef> fields) {
  FindPageStart(fields);
  long ref = Top();
  long limit = RowOf(fields, ref) + formState.ScreenRows;
  while (Top() <= formState.FieldCount && OnPage(fields, Top(), formState.CurrentPage) &&
         RowOf(fields, Top()) < limit) {
    ++formState.TopOffset;
  }
  // MoreScreens promised another screen from ScreenCount, but the records of the page ran out
  // before the limit row.
  if (Top() > formState.FieldCount || !rows::SamePage(fields, Top(), formState.TopRecord)) {
    pc::con::PlaceCursor(1, 1);
    pc::con::Write("CurRec: " + ui::IntToStr(formState.TopRecord) +
                   " Entry:" + ui::IntToStr(formState.FieldCount) +
                   " ROmin:" + ui::IntToStr(formState.TopOffset));
    ui::MessageBox("Error locating next page");
    pc::Halt(kExitBadForm);
  }
}

}  // namespace

void FindPageStart(std::span<const FieldDef> fields) {
  long r = 1;
  while (r <= formState.FieldCount && !OnPage(fields, r, formState.CurrentPage)) ++r;
  // FieldCount + 1 when the page holds no record (65536 wraps to 0, which
  // names no record either).
  formState.TopRecord = static_cast<Word>(r);
  // The message does not stop the caller, which goes on with a TopRecord that names no record.
  if (r > formState.FieldCount) {
    ui::MessageBox("Page " + ui::IntToStr(formState.CurrentPage) + " not found");
  }
}

bool rows::PageUp(std::span<const FieldDef> fields) {
  if (formState.TopOffset > 0) {
    PreviousScreen(fields);
  } else if (formState.CurrentPage > 1) {
    PreviousPage(fields);
  } else {
    ui::Beep(kEndTone);
    return false;
  }
  formState.FieldOffset = 0;
  return true;
}

bool rows::PageDown(std::span<const FieldDef> fields, std::span<const PageDef> pages) {
  if (MoreScreens(fields, pages)) {
    NextScreen(fields);
  } else if (formState.CurrentPage < formState.PageCount) {
    ++formState.CurrentPage;
    // RunForm adds TopOffset to the first record of the new page, so an offset kept here would
    // skip its first records.
    formState.TopOffset = 0;
  } else {
    ui::Beep(kEndTone);
    return false;
  }
  formState.FieldOffset = 0;
  return true;
}

}  // namespace forms
