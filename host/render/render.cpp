/*
 * Turns a captured text screen into 0xRRGGBB pixels. Drawing a whole picture sizes the image,
 * works out the look of all 256 attributes, writes the text rows scan line by scan line and paints
 * the cursor over them last. Drawing one cell uses the same line routine and the same choice of
 * font, but needs an image that already has the screen's size. The comparison of two screens reads
 * only their state and touches no pixels.
 */
#include "host/render/render.h"

#include <algorithm>

#include "host/render/font.h"
#include "host/render/look.h"

namespace host::render {
namespace {

constexpr int kByteColumns = 8;
constexpr std::uint8_t kLeftmostPixel = 0x80;
constexpr std::uint8_t kScanLineBits = 0x1F;  // cursor start/end line value
constexpr std::uint32_t kAllSet = 0xFFFFFFFF;

// Per glyph row byte, a mask per pixel: all ones where the bit is set.
using RowMasks = std::array<std::array<std::uint32_t, kByteColumns>, 256>;

// Column 0 is the leftmost pixel: the row byte 0xA0 gives all ones at columns 0 and 2 and zeros
// elsewhere.
constexpr RowMasks MakeRowMasks() {
  RowMasks masks{};
  for (int bits = 0; bits < 256; ++bits)
    for (int col = 0; col < kByteColumns; ++col)
      masks[bits][col] = (bits & (kLeftmostPixel >> col)) ? kAllSet : 0;
  return masks;
}
constexpr RowMasks kRowMasks = MakeRowMasks();

// Holds references only, so it must not outlive the font or the image.
struct Frame {
  const Font& font;
  ScreenImage& image;
};

std::uint32_t* PixelAt(const Frame& f, int row, int column, int line) {
  std::size_t y = static_cast<std::size_t>(row * f.font.height + line);
  std::size_t x = static_cast<std::size_t>(column * f.font.width);
  return f.image.pixels.data() + y * static_cast<std::size_t>(f.image.width) + x;
}

// One scan line of one cell from px on: bits the glyph's row there, last
// whether it is the cell's bottom line. Returns the pixel after it.
// kNinth: the font is nine pixels wide (its ninth column per the
// line-drawing rule).
template <bool kNinth>
inline std::uint32_t* DrawCellLine(std::uint32_t* px, std::uint8_t ch, std::uint8_t bits,
                                   const CellLook& look, bool last) {
  // The underline replaces the glyph's bottom row by a full line, whatever the glyph has there.
  bool under = look.underline && last;
  std::uint8_t on = under ? 0xFF : bits;
  // Chooses the color without a branch: a mask of all ones turns the background into the
  // foreground, a mask of zero leaves it.
  std::uint32_t bg = look.background, diff = look.foreground ^ look.background;
  const auto& mask = kRowMasks[on];
  for (int col = 0; col < kByteColumns; ++col) px[col] = bg ^ (diff & mask[col]);
  px += kByteColumns;
  // px has moved past the eighth pixel, so px[-1] is the color just drawn there; an underline runs
  // on through the ninth column too.
  if constexpr (kNinth) {
    *px = (under || RepeatsEighthColumn(ch)) ? px[-1] : bg;
    ++px;
  }
  return px;
}

// One text row, scan line by scan line so pixels are written in order.
template <bool kNinth>
void DrawTextRow(const Frame& f, int row, const pc::Byte* cells, const CellLook* looks) {
  const std::size_t height = static_cast<std::size_t>(f.font.height);
  for (std::size_t line = 0; line < height; ++line) {
    std::uint32_t* px = PixelAt(f, row, 0, static_cast<int>(line));
    // Starting at the line's offset makes glyphs[ch * height] the byte of this scan line in glyph
    // ch.
    const std::uint8_t* glyphs = f.font.rows.data() + line;
    bool last = line + 1 == height;
    const pc::Byte* cell = cells;
    for (int column = 0; column < pc::kColumns; ++column, cell += kCellBytes)
      px = DrawCellLine<kNinth>(px, cell[0], glyphs[cell[0] * height], looks[cell[1]], last);
  }
}

template <bool kNinth>
void DrawOneCell(const Frame& f, int row, int column, std::uint8_t ch, const CellLook& look) {
  const std::size_t height = static_cast<std::size_t>(f.font.height);
  const std::uint8_t* glyph = f.font.rows.data() + ch * height;
  for (std::size_t line = 0; line < height; ++line)
    DrawCellLine<kNinth>(PixelAt(f, row, column, static_cast<int>(line)), ch, glyph[line], look,
                         line + 1 == height);
}

// Scan lines of the cursor: start to end; a start above the end wraps
// round the cell on MDA and CGA and shows nothing on the later adapters.
void DrawCursor(const Frame& f, const ScreenState& s, int rows, const CellLook& look) {
  const pc::CursorState& c = s.cursor;
  // PixelAt would point outside the picture for such a cursor.
  if (c.row >= rows || c.column >= pc::kColumns) return;
  // Lines past the font's height are never reached by the loop: a start of 14 shows nothing in an
  // 8-line cell.
  int start = c.startLine & kScanLineBits, end = c.endLine & kScanLineBits;
  bool wraps = s.adapter == pc::Adapter::kMda || s.adapter == pc::Adapter::kCga;
  for (int line = 0; line < f.font.height; ++line) {
    bool on =
        start <= end ? (line >= start && line <= end) : wraps && (line >= start || line <= end);
    if (!on) continue;
    std::uint32_t* px = PixelAt(f, c.row, c.column, line);
    std::fill(px, px + f.font.width, look.foreground);
  }
}

}  // namespace

void RenderScreen(const ScreenState& screen, std::int64_t micros, ScreenImage& out) {
  RenderScreen(screen, PhasesAt(screen.adapter, micros), out);
}

void RenderScreen(const ScreenState& screen, const BlinkPhases& phases, ScreenImage& out) {
  int rows = std::clamp(screen.rows, 1, kMaxScreenRows);
  const Font& font = FontFor(screen.adapter, rows);
  bool mono = pc::IsMonochrome(screen.adapter);

  // One look per attribute value, so that the cells need only a table lookup.
  std::array<CellLook, 256> looks;
  for (int a = 0; a < 256; ++a)
    looks[a] = LookOf(static_cast<std::uint8_t>(a), mono, phases.textOff);

  out.width = pc::kColumns * font.width;
  out.height = rows * font.height;
  // The old pixels need no clearing, as the rows drawn below cover the whole picture.
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  Frame f{font, out};
  const pc::Byte* cell = screen.cells.data();
  for (int row = 0; row < rows; ++row, cell += pc::kColumns * kCellBytes) {
    if (font.ninthColumn)
      DrawTextRow<true>(f, row, cell, looks.data());
    else
      DrawTextRow<false>(f, row, cell, looks.data());
  }

  if (screen.cursorShown && phases.cursorOn) {
    // The attribute follows the character. The index is checked before the read because DrawCursor
    // tests the cursor's place only later. The look is taken with text blinking left out, so the
    // cursor keeps its color while blinking text is off.
    std::size_t at = pc::CellAt(screen.cursor.column, screen.cursor.row) + 1;
    if (at < screen.cells.size())
      DrawCursor(f, screen, rows, LookOf(screen.cells[at], mono, false));
  }
}

void RenderCell(const ScreenState& screen, const BlinkPhases& phases, int row, int column,
                ScreenImage& out) {
  int rows = std::clamp(screen.rows, 1, kMaxScreenRows);
  const Font& font = FontFor(screen.adapter, rows);
  if (row < 0 || row >= rows || column < 0 || column >= pc::kColumns) return;
  // In a picture of another size PixelAt would give the wrong pixels, or some past the end.
  if (out.width != pc::kColumns * font.width || out.height != rows * font.height) return;
  bool mono = pc::IsMonochrome(screen.adapter);
  std::size_t at = pc::CellAt(column, row);
  std::uint8_t ch = screen.cells[at], attr = screen.cells[at + 1];
  Frame f{font, out};
  if (font.ninthColumn)
    DrawOneCell<true>(f, row, column, ch, LookOf(attr, mono, phases.textOff));
  else
    DrawOneCell<false>(f, row, column, ch, LookOf(attr, mono, phases.textOff));
  // Drawing the cell has wiped any cursor on it, so it is painted again.
  const pc::CursorState& c = screen.cursor;
  if (screen.cursorShown && phases.cursorOn && c.row == row && c.column == column)
    DrawCursor(f, screen, rows, LookOf(attr, mono, false));
}

// The position and shape of a hidden cursor do not count. The cells are compared over the whole
// array, whatever the row count.
bool SameScreen(const ScreenState& a, const ScreenState& b) {
  if (a.adapter != b.adapter || a.rows != b.rows || a.cursorShown != b.cursorShown) return false;
  if (a.cursorShown &&
      (a.cursor.row != b.cursor.row || a.cursor.column != b.cursor.column ||
       a.cursor.startLine != b.cursor.startLine || a.cursor.endLine != b.cursor.endLine))
    return false;
  return a.cells == b.cells;
}

}  // namespace host::render
