/*
 * Compares two screen states cell by cell, redraws the differing cells and those under the cursors
 * into the existing picture, and returns the pixel box around them. Every check that can return
 * nothing comes before the first drawing, which keeps the picture untouched in that case.
 */
#include "host/render/cells.h"

#include <algorithm>

#include "host/render/font.h"

namespace host::render {
namespace {

// A cursor may stand below the displayed rows, where there is no cell to draw.
bool CursorIn(const ScreenState& s, int rows) {
  return s.cursorShown && s.cursor.row < rows && s.cursor.column < pc::kColumns;
}

}  // namespace

std::optional<PixelBox> UpdatePicture(const ScreenState& before, const ScreenState& after,
                                      const BlinkPhases& phases, ScreenImage& image) {
  if (before.adapter != after.adapter || before.rows != after.rows) return std::nullopt;
  int rows = std::clamp(after.rows, 1, kMaxScreenRows);
  const Font& font = FontFor(after.adapter, rows);
  if (image.width != pc::kColumns * font.width || image.height != rows * font.height)
    return std::nullopt;
  // The box starts inside out, so the first cell drawn sets all four sides and r0 >= r1 means none
  // was.
  int r0 = rows, r1 = 0, c0 = pc::kColumns, c1 = 0;  // cells drawn, ends exclusive
  auto draw = [&](int row, int column) {
    RenderCell(after, phases, row, column, image);
    r0 = std::min(r0, row);
    r1 = std::max(r1, row + 1);
    c0 = std::min(c0, column);
    c1 = std::max(c1, column + 1);
  };
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < pc::kColumns; ++column) {
      std::size_t at = pc::CellAt(column, row);
      if (after.cells[at] != before.cells[at] || after.cells[at + 1] != before.cells[at + 1])
        draw(row, column);
    }
  }
  // The cells under the old and the new cursor are drawn again whole.
  if (CursorIn(before, rows)) draw(before.cursor.row, before.cursor.column);
  if (CursorIn(after, rows)) draw(after.cursor.row, after.cursor.column);
  if (r0 >= r1) return PixelBox{};
  // With an 8x16 font, the cell at row 2, column 3 alone gives 24, 32, 32, 48.
  return PixelBox{c0 * font.width, r0 * font.height, c1 * font.width, r1 * font.height};
}

}  // namespace host::render
