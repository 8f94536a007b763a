// Private to the form engine: safe access to the caller's records and page
// table, and the row arithmetic shared by drawing and navigation. A record
// number outside the records in use reads as the zero record that ends the
// array, so no scan reads past what the caller handed over.
#pragma once
#include <cstdint>
#include <span>

#include "forms/form.h"

namespace forms::rows {

inline constexpr std::int16_t kTextRowType = CodeOf(FieldKind::kTextRow);
inline constexpr Byte kInsertColumn = kInsertMarkColumn;  // of the top bar

// Record r (from 1), or a zero record when r is not in use.
const FieldDef& Record(std::span<const FieldDef> fields, long r);
// Record r is in use and on page.
bool OnPage(std::span<const FieldDef> fields, long r, long page);
// Records a and b are in use and on the same page.
bool SamePage(std::span<const FieldDef> fields, long a, long b);
long RowOf(std::span<const FieldDef> fields, long r);
// Rows below 1 have no place on the screen: never drawn, never current.
bool Placeable(std::span<const FieldDef> fields, long r);
// Screen row of a placeable record: ((Row - 1) mod ScreenRows) + 4.
Byte ScreenRowOf(std::span<const FieldDef> fields, long r);
// The current record: TopRecord + FieldOffset.
long Current();
// pages[p], the record of page p (element 0 unused), or a zero one
// outside the table.
const PageDef& PageOf(std::span<const PageDef> pages, long p);

// Field rows a screen of ScreenLines holds: 19, 37 or 44.
Byte RowsForLines();
// Keeps ScreenRows within the screen (a caller may draw before EditForm).
void FitScreenRows();
// More screens of the current page follow the one at TopOffset.
bool MoreScreens(std::span<const FieldDef> fields, std::span<const PageDef> pages);

// PgUp and PgDn: move to the previous or next screen or page; true when
// the screen must be drawn again. An 800 Hz beep at either end; a page
// table that does not match the rows ends the program after a message.
bool PageUp(std::span<const FieldDef> fields);
bool PageDown(std::span<const FieldDef> fields, std::span<const PageDef> pages);

// "Insert" or six blanks on the top bar, by InsertMode.
void DrawInsertMark();

}  // namespace forms::rows
