/*
 * Compares two captured screen states cell by cell and repaints the differing cells in an existing
 * image. UpdatePicture first checks that the image fits the font and row count, then draws changed
 * cells through DrawCell, restores the cells under both cursors, and lays the new cursor on top.
 * Cells whose bytes match are left alone, so a change in the text blink phase between the two
 * pictures is not picked up here.
 */
#include "host/sdl/cells.h"

#include <algorithm>

#include "host/render/font.h"

namespace host::sdl {
namespace {

constexpr int kByteColumns = 8;
constexpr std::uint8_t kLeftmostPixel = 0x80;
constexpr std::uint8_t kScanLineBits = 0x1F;

struct Frame {
  const render::Font& font;
  render::ScreenImage& image;
};

std::uint32_t* PixelAt(const Frame& f, int row, int column, int line) {
  std::size_t y = static_cast<std::size_t>(row * f.font.height + line);
  std::size_t x = static_cast<std::size_t>(column * f.font.width);
  return f.image.pixels.data() + y * static_cast<std::size_t>(f.image.width) + x;
}

void DrawCell(const Frame& f, int row, int column, std::uint8_t ch, const render::CellLook& look) {
  const std::uint8_t* glyph = f.font.rows.data() + static_cast<std::size_t>(ch) * f.font.height;
  bool ninth = f.font.ninthColumn && render::RepeatsEighthColumn(ch);
  int last = f.font.height - 1;
  for (int line = 0; line < f.font.height; ++line) {
    bool underline = look.underline && line == last;
    std::uint8_t bits = underline ? 0xFF : glyph[line];
    std::uint32_t* px = PixelAt(f, row, column, line);
    for (int col = 0; col < kByteColumns; ++col)
      px[col] = (bits & (kLeftmostPixel >> col)) ? look.foreground : look.background;
    // In a nine-column font the extra pixel copies the eighth for characters that repeat it and
    // for the underline, so both join up with the next cell; otherwise it is background.
    if (f.font.ninthColumn) px[kByteColumns] = (ninth || underline) ? px[kByteColumns - 1] : look.background;
  }
}

// The cursor's scan lines: start to end; a start above the end wraps round
// the cell on MDA and CGA and shows nothing on the later adapters.
void DrawCursor(const Frame& f, const render::ScreenState& s, const render::CellLook& look) {
  const pc::CursorState& c = s.cursor;
  int start = c.startLine & kScanLineBits, end = c.endLine & kScanLineBits;
  bool wraps = s.adapter == pc::Adapter::kMda || s.adapter == pc::Adapter::kCga;
  for (int line = 0; line < f.font.height; ++line) {
    // Start 6, end 1 on a CGA cell of 8 lines lights 6, 7, 0 and 1; on an adapter that does not
    // wrap it lights none.
    bool on = start <= end ? (line >= start && line <= end) : wraps && (line >= start || line <= end);
    if (!on) continue;
    std::uint32_t* px = PixelAt(f, c.row, c.column, line);
    std::fill(px, px + f.font.width, look.foreground);
  }
}

std::size_t CellIndex(int row, int column) {
  return (static_cast<std::size_t>(row) * pc::kColumns + static_cast<std::size_t>(column)) *
         render::kCellBytes;
}

bool CursorIn(const render::ScreenState& s, int rows) {
  return s.cursorShown && s.cursor.row < rows && s.cursor.column < pc::kColumns;
}

}  // namespace

bool UpdatePicture(const render::ScreenState& before, const render::ScreenState& after,
                   const render::BlinkPhases& phases, render::ScreenImage& image) {
  if (before.adapter != after.adapter || before.rows != after.rows) return false;
  // One clamped count serves both states, since their row counts were just found equal.
  int rows = std::clamp(after.rows, 1, render::kMaxScreenRows);
  const render::Font& font = render::FontFor(after.adapter, rows);
  if (image.width != pc::kColumns * font.width || image.height != rows * font.height) return false;
  bool mono = pc::IsMonochrome(after.adapter);
  Frame f{font, image};
  auto draw = [&](int row, int column) {
    std::size_t at = CellIndex(row, column);
    DrawCell(f, row, column, after.cells[at],
             render::LookOf(after.cells[at + 1], mono, phases.textOff));
  };
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < pc::kColumns; ++column) {
      std::size_t at = CellIndex(row, column);
      if (after.cells[at] != before.cells[at] || after.cells[at + 1] != before.cells[at + 1])
        draw(row, column);
    }
  }
  // The cells under the old and the new cursor are drawn again whole.
  if (CursorIn(before, rows)) draw(before.cursor.row, before.cursor.column);
  // This must follow the redraw of the old cursor's cell: when the cursor has not moved, the
  // reverse order would wipe it out.
  if (CursorIn(after, rows)) {
    draw(after.cursor.row, after.cursor.column);
    if (phases.cursorOn) {
      std::size_t at = CellIndex(after.cursor.row, after.cursor.column) + 1;
      // Passing false keeps the cursor in the text's visible colour even while blinking text is in
      // its off phase.
      DrawCursor(f, after, render::LookOf(after.cells[at], mono, false));
    }
  }
  return true;
}

}  // namespace host::sdl
