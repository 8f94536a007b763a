// Record access and row arithmetic of the form engine.
#include "forms/form_rows.h"

#include "ui/screen.h"

namespace forms::rows {
namespace {

// Bounds-checked lookup of records and pages, and the arithmetic that maps a record's row to a
// screen row. Numbers out of range give shared zero objects, which the page tests recognise by
// address rather than by content.
constexpr Byte kFirstFieldRow = 4;
constexpr Byte kRows25 = 19;
constexpr Byte kRows43 = 37;
constexpr Byte kRows50 = 44;
constexpr Byte kLines43 = 43;
constexpr Byte kLines50 = 50;
// A screen needs two rows at least: the page indicator divides by one less.
constexpr Byte kMinRows = 2;

const FieldDef kZeroRecord{};
const PageDef kZeroPage{};

}  // namespace

const FieldDef& Record(std::span<const FieldDef> fields, long r) {
  // Both limits count: FieldCount may be larger than the span handed over.
  if (r < 1 || r > static_cast<long>(formState.FieldCount) ||
      r > static_cast<long>(fields.size())) {
    return kZeroRecord;
  }
  return fields[static_cast<std::size_t>(r - 1)];
}

bool OnPage(std::span<const FieldDef> fields, long r, long page) {
  const FieldDef& f = Record(fields, r);
  // The address test keeps a missing record from matching page 0, which the zero record would
  // otherwise do.
  return &f != &kZeroRecord && f.Page == page;
}

bool SamePage(std::span<const FieldDef> fields, long a, long b) {
  const FieldDef& f = Record(fields, a);
  return &f != &kZeroRecord && OnPage(fields, b, f.Page);
}

long RowOf(std::span<const FieldDef> fields, long r) { return Record(fields, r).Row; }

bool Placeable(std::span<const FieldDef> fields, long r) { return RowOf(fields, r) >= 1; }

Byte ScreenRowOf(std::span<const FieldDef> fields, long r) {
  long row = RowOf(fields, r);
  if (row < 1) row = 1;
  // With 19 rows, row 19 lands on screen row 22 and row 20 starts again at 4. ScreenRows must not
  // be 0 here, which FitScreenRows ensures.
  return static_cast<Byte>((row - 1) % formState.ScreenRows + kFirstFieldRow);
}

long Current() { return static_cast<long>(formState.TopRecord) + formState.FieldOffset; }

const PageDef& PageOf(std::span<const PageDef> pages, long p) {
  if (p < 1 || p >= static_cast<long>(pages.size())) return kZeroPage;
  return pages[static_cast<std::size_t>(p)];
}

Byte RowsForLines() {
  if (ui::screenState.ScreenLines == kLines43) return kRows43;
  if (ui::screenState.ScreenLines == kLines50) return kRows50;
  return kRows25;
}

void FitScreenRows() {
  if (formState.ScreenRows < kMinRows || formState.ScreenRows > RowsForLines())
    formState.ScreenRows = RowsForLines();
}

bool MoreScreens(std::span<const FieldDef> fields, std::span<const PageDef> pages) {
  long count = PageOf(pages, Record(fields, formState.TopRecord).Page).ScreenCount;
  // TopOffset counts records, not rows: two screens of 19 rows give 1 * 18, so offsets 0 to 17
  // have more to follow. A page outside the table has count 0 and gives false.
  return static_cast<long>(formState.TopOffset) < (count - 1) * (formState.ScreenRows - 1);
}

}  // namespace forms::rows
