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

constexpr std::uint16_t kEndTone = 800;
// Inconsistent form data ends the program with this code.
constexpr int kExitBadForm = 0;

long Top() { return static_cast<long>(TopRecord) + TopOffset; }

// Rows compared as 16-bit unsigned numbers.
Word RowWord(std::span<const FieldDef> fields, long r) {
  return static_cast<Word>(RowOf(fields, r));
}

// An earlier screen of the current page.
void PreviousScreen(std::span<const FieldDef> fields) {
  FindPageStart(fields);
  long ref = Top();
  Word limit = static_cast<Word>(RowWord(fields, ref) - ScreenRows);
  while (TopOffset > 0 && OnPage(fields, Top() - 1, CurrentPage) &&
         RowWord(fields, Top() - 1) >= limit) {
    --TopOffset;
  }
  if (!OnPage(fields, Top(), CurrentPage) || RowWord(fields, Top()) < limit) {
    ui::MessageBox("Error locating previous page");
    pc::Halt(kExitBadForm);
  }
}

// The last screen of the previous page.
void PreviousPage(std::span<const FieldDef> fields) {
  --CurrentPage;
  FindPageStart(fields);
  TopOffset = 0;
  while (rows::SamePage(fields, Top() + 1, TopRecord)) ++TopOffset;
  long last = RowOf(fields, Top());
  long start = ScreenRows * ((last - 1) / ScreenRows) + 1;
  while (TopOffset > 0 && RowOf(fields, Top() - 1) >= start) --TopOffset;
}

void NextScreen(std::span<const FieldDef> fields) {
  FindPageStart(fields);
  long ref = Top();
  long limit = RowOf(fields, ref) + ScreenRows;
  while (Top() <= FieldCount && OnPage(fields, Top(), CurrentPage) &&
         RowOf(fields, Top()) < limit) {
    ++TopOffset;
  }
  if (Top() > FieldCount || !rows::SamePage(fields, Top(), TopRecord)) {
    pc::con::PlaceCursor(1, 1);
    pc::con::Write("CurRec: " + ui::IntToStr(TopRecord) + " Entry:" + ui::IntToStr(FieldCount) +
                   " ROmin:" + ui::IntToStr(TopOffset));
    ui::MessageBox("Error locating next page");
    pc::Halt(kExitBadForm);
  }
}

}  // namespace

void FindPageStart(std::span<const FieldDef> fields) {
  long r = 1;
  while (r <= FieldCount && !OnPage(fields, r, CurrentPage)) ++r;
  // FieldCount + 1 when the page holds no record (65536 wraps to 0, which
  // names no record either).
  TopRecord = static_cast<Word>(r);
  if (r > FieldCount) {
    ui::MessageBox("Page " + ui::IntToStr(CurrentPage) + " not found");
  }
}

bool rows::PageUp(std::span<const FieldDef> fields) {
  if (TopOffset > 0) {
    PreviousScreen(fields);
  } else if (CurrentPage > 1) {
    PreviousPage(fields);
  } else {
    ui::Beep(kEndTone);
    return false;
  }
  FieldOffset = 0;
  return true;
}

bool rows::PageDown(std::span<const FieldDef> fields) {
  if (MoreScreens(fields)) {
    NextScreen(fields);
  } else if (CurrentPage < PageCount) {
    ++CurrentPage;
    TopOffset = 0;
  } else {
    ui::Beep(kEndTone);
    return false;
  }
  FieldOffset = 0;
  return true;
}

}  // namespace forms
