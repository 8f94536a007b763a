/*
 * Turns a PC text screen of character and attribute bytes into a Frame of glyphs and colors, and a
 * Frame into the escape sequences that bring the terminal up to date. MakeFrame builds a frame
 * whole, while UpdateFrame patches an existing one and lists the cells it changed. Paint compares
 * whole frames and PaintCells looks just at the listed cells. Painter carries the pen, the cursor
 * position and the last painted frame from call to call, and sequences are left out on the
 * strength of it. The output must therefore reach the terminal complete and in order, or
 * painter.valid must be cleared to force a full repaint.
 */
#include "host/term/screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/common/cp437.h"
#include "host/render/look.h"

namespace host::term {
namespace {

constexpr int kAnsiBright = 8;
constexpr int kPcIntense = 8;
constexpr int kPcLowColors = 0x07;
// The terminal's color numbers of PC colors 0-7 (the orders differ: PC
// blue is ANSI 4, PC red ANSI 1, PC brown the ANSI dark yellow).
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kSgrForeground = 30;
constexpr int kSgrBackground = 40;
constexpr int kSgrBrightForeground = 90;
constexpr int kSgrBrightBackground = 100;
constexpr int kSgrRgbForeground = 38;
constexpr int kSgrRgbBackground = 48;
constexpr int kSgrRgb = 2;
constexpr int kSgrUnderline = 4;
constexpr int kSgrNoUnderline = 24;

constexpr std::size_t kAttributes = 256;

// Start and end scan lines closer than this show an underline cursor.
constexpr int kUnderlineCursorLines = 3;

// Needs an exact palette match; a color outside the palette comes out as 0.
int PcColorOf(std::uint32_t rgb) {
  for (std::size_t i = 0; i < render::kPalette.size(); ++i) {
    if (render::kPalette[i] == rgb) return static_cast<int>(i);
  }
  return 0;
}

void Csi(std::string& out) { out += "\x1b["; }

void MoveTo(std::string& out, int row, int column) {
  Csi(out);
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(column + 1);
  out += 'H';
}

// Sends just the attributes that differ from the terminal's pen, joined into one sequence, so a
// run of cells with the same look costs no color codes. An unknown pen sends all three.
void SetPen(Painter& p, const TermCell& cell, ColorMode mode, std::string& out) {
  std::string params;
  auto add = [&params](const std::string& s) {
    if (!params.empty()) params += ';';
    params += s;
  };
  if (!p.penKnown || p.pen.fg != cell.fg) add(ColorParams(cell.fg, false, mode));
  if (!p.penKnown || p.pen.bg != cell.bg) add(ColorParams(cell.bg, true, mode));
  if (!p.penKnown || p.pen.underline != cell.underline) {
    add(std::to_string(cell.underline ? kSgrUnderline : kSgrNoUnderline));
  }
  if (params.empty()) return;
  Csi(out);
  out += params;
  out += 'm';
  p.pen = cell;
  p.penKnown = true;
}

CursorStyle StyleOf(const pc::CursorState& c) {
  int start = c.startLine & ~pc::kCursorHidden;
  bool thin = c.endLine >= start && c.endLine - start < kUnderlineCursorLines;
  return thin ? CursorStyle::kUnderline : CursorStyle::kBlock;
}

// Must run after the cells are painted, since writing them drags the terminal's cursor along, and
// before p.shown takes over the new cursor fields, which are compared here.
void PaintCursor(Painter& p, const Frame& next, bool moved, std::string& out) {
  bool fresh = !p.valid;
  if (next.cursorShown) {
    if (fresh || p.shown.cursorStyle != next.cursorStyle || !p.shown.cursorShown) {
      // Blinking underline or blinking block, as a PC cursor blinks.
      out += next.cursorStyle == CursorStyle::kBlock ? "\x1b[1 q" : "\x1b[3 q";
    }
    if (moved || fresh || p.shown.cursorRow != next.cursorRow ||
        p.shown.cursorColumn != next.cursorColumn || !p.shown.cursorShown) {
      MoveTo(out, next.cursorRow, next.cursorColumn);
      // The position is certain again after an explicit move, so a next cell painted right here
      // needs no move of its own.
      p.cursorKnown = true;
      p.row = next.cursorRow;
      p.column = next.cursorColumn;
    }
    if (fresh || !p.shown.cursorShown) out += "\x1b[?25h";
  } else if (fresh || p.shown.cursorShown) {
    out += "\x1b[?25l";
  }
}

// One cell of next, row r and column c, written where the terminal's
// cursor is taken there.
void PaintCell(Painter& p, const Frame& next, int r, int c, ColorMode mode, std::string& out) {
  const TermCell& cell = next.cells[static_cast<std::size_t>(r * next.columns + c)];
  // Writing a glyph advances the cursor by one column, so neighboring cells in a row share a
  // single move.
  if (!p.cursorKnown || p.row != r || p.column != c) MoveTo(out, r, c);
  SetPen(p, cell, mode, out);
  AppendUtf8(out, cell.glyph);
  // After the last column the terminal's cursor position is uncertain.
  p.cursorKnown = c + 1 < next.columns;
  p.row = r;
  p.column = c + 1;
}

// Takes the screen's row as the frame's row, which holds only while no row is left out. A cursor
// outside the frame is hidden.
void SetCursorOf(Frame& f, const render::ScreenState& screen) {
  f.cursorRow = screen.cursor.row;
  f.cursorColumn = screen.cursor.column;
  f.cursorShown = screen.cursorShown && f.cursorRow < f.rows && f.cursorColumn < f.columns;
  f.cursorStyle = StyleOf(screen.cursor);
}

int ClippedRows(const render::ScreenState& screen, int termRows) {
  return std::max(0, std::min(screen.rows, termRows));
}
int ClippedColumns(int termColumns) { return std::max(0, std::min(pc::kColumns, termColumns)); }

}  // namespace

// PC color 9 has low bits 1, which map to 4, and the intense bit adds 8: the result is 12.
int AnsiColor(int pcColor) {
  int base = kPcToAnsi[static_cast<std::size_t>(pcColor & kPcLowColors)];
  return (pcColor & kPcIntense) ? base + kAnsiBright : base;
}

// In true color 0x5555FF as foreground gives 38;2;85;85;255. In 16 colors the same value, if the
// palette has it as color 9, becomes ANSI 12 and so 90 + 4 = 94.
std::string ColorParams(std::uint32_t rgb, bool background, ColorMode mode) {
  if (mode == ColorMode::kTrueColor) {
    constexpr int kRedShift = 16, kGreenShift = 8;
    constexpr std::uint32_t kChannel = 0xFF;
    return std::to_string(background ? kSgrRgbBackground : kSgrRgbForeground) + ';' +
           std::to_string(kSgrRgb) + ';' + std::to_string((rgb >> kRedShift) & kChannel) + ';' +
           std::to_string((rgb >> kGreenShift) & kChannel) + ';' + std::to_string(rgb & kChannel);
  }
  int ansi = AnsiColor(PcColorOf(rgb));
  bool bright = ansi >= kAnsiBright;
  int base = background ? (bright ? kSgrBrightBackground : kSgrBackground)
                        : (bright ? kSgrBrightForeground : kSgrForeground);
  return std::to_string(base + (ansi & kPcLowColors));
}

namespace {

// CP437's single and double lines and their corners and joints.
constexpr std::uint8_t kFirstLine = 0xB3;
constexpr std::uint8_t kLastLine = 0xDA;
constexpr std::uint8_t kNull = 0x00, kSpace = 0x20, kBlankFF = 0xFF;

bool IsRuleOrBlank(std::uint8_t glyph) {
  return glyph == kNull || glyph == kSpace || glyph == kBlankFF ||
         (glyph >= kFirstLine && glyph <= kLastLine);
}

// Looks at the characters alone, so a blank row with a colored background counts as well.
bool IsRuleRow(const render::ScreenState& screen, int row) {
  for (int c = 0; c < pc::kColumns; ++c) {
    if (!IsRuleOrBlank(screen.cells[pc::CellAt(c, row)])) return false;
  }
  return true;
}

}  // namespace

// Picks the screen rows a short terminal shows, as screen row numbers in order. Rows of rules or
// blanks are given up first, searched from the bottom but sparing the last row. With 25 rows on a
// terminal of 23 and such rows at 20 and 10, both go and the last row stays visible. If too few
// are found none is dropped, and the bottom is cut: rows 0 to 22.
std::vector<int> ShownRows(const render::ScreenState& screen, int termRows) {
  const int rows = std::max(0, std::min(screen.rows, termRows));
  std::vector<int> shown(static_cast<std::size_t>(screen.rows));
  for (int r = 0; r < screen.rows; ++r) shown[static_cast<std::size_t>(r)] = r;
  int shortBy = screen.rows - rows;
  std::vector<int> rules;
  for (int r = screen.rows - 2; r >= 0 && static_cast<int>(rules.size()) < shortBy; --r) {
    if (IsRuleRow(screen, r)) rules.push_back(r);
  }
  if (static_cast<int>(rules.size()) == shortBy && shortBy > 0) {
    // The rules were collected from the bottom up, so each erase leaves the positions of those
    // still to come unchanged.
    for (int r : rules) shown.erase(shown.begin() + r);
  }
  shown.resize(static_cast<std::size_t>(rows));
  return shown;
}

Frame MakeFrame(const render::ScreenState& screen, bool blinkOff, int termRows, int termColumns) {
  Frame f;
  const std::vector<int> rows = ShownRows(screen, termRows);
  f.rows = static_cast<int>(rows.size());
  f.columns = ClippedColumns(termColumns);
  f.cells.resize(static_cast<std::size_t>(f.rows) * static_cast<std::size_t>(f.columns));
  bool mono = pc::IsMonochrome(screen.adapter);
  // Each of the 256 attributes looked up once, not once a cell.
  std::array<render::CellLook, kAttributes> looks;
  for (std::size_t a = 0; a < looks.size(); ++a) {
    looks[a] = render::LookOf(static_cast<std::uint8_t>(a), mono, blinkOff);
  }
  for (int r = 0; r < f.rows; ++r) {
    const int from = rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < f.columns; ++c) {
      // Cells are read at the full PC width even when the frame is narrower, and from the picked
      // row, not from r.
      std::size_t at =
          (static_cast<std::size_t>(from) * pc::kColumns + static_cast<std::size_t>(c)) *
          render::kCellBytes;
      const render::CellLook& look = looks[screen.cells[at + 1]];
      f.cells[static_cast<std::size_t>(r * f.columns + c)] = {
          Cp437ToUnicode(screen.cells[at]), look.foreground, look.background, look.underline};
    }
  }
  // Dropped rows shift those below them, so the cursor's row is looked up in the list. If its own
  // row was dropped, the cursor is hidden.
  const auto cursorAt = std::find(rows.begin(), rows.end(), screen.cursor.row);
  f.cursorRow = static_cast<int>(cursorAt - rows.begin());
  f.cursorColumn = screen.cursor.column;
  f.cursorShown = screen.cursorShown && cursorAt != rows.end() && f.cursorColumn < f.columns;
  f.cursorStyle = StyleOf(screen.cursor);
  return f;
}

// Needs f to be the frame made from before, with a blink phase that still holds for the unchanged
// cells, as those keep their old look. On false f is untouched and changed is empty, and the
// caller has to use MakeFrame.
bool UpdateFrame(Frame& f, const render::ScreenState& before, const render::ScreenState& after,
                 bool blinkOff, int termRows, int termColumns, std::vector<int>& changed) {
  changed.clear();
  // A terminal too short shows the rows ShownRows picks: made whole.
  if (after.rows > termRows) return false;
  // Another adapter can change the look of attributes whose bytes stayed the same, and another
  // size shifts the cell indexes.
  if (before.adapter != after.adapter || before.rows != after.rows ||
      f.rows != ClippedRows(after, termRows) || f.columns != ClippedColumns(termColumns) ||
      f.cells.size() != static_cast<std::size_t>(f.rows) * static_cast<std::size_t>(f.columns)) {
    return false;
  }
  bool mono = pc::IsMonochrome(after.adapter);
  constexpr std::size_t kRowBytes = pc::kColumns * render::kCellBytes;
  for (int r = 0; r < f.rows; ++r) {
    std::size_t row = static_cast<std::size_t>(r) * kRowBytes;
    // Most rows are as they were: one compare each.
    if (std::memcmp(after.cells.data() + row, before.cells.data() + row, kRowBytes) == 0) continue;
    for (int c = 0; c < f.columns; ++c) {
      std::size_t at = row + static_cast<std::size_t>(c) * render::kCellBytes;
      if (after.cells[at] == before.cells[at] && after.cells[at + 1] == before.cells[at + 1])
        continue;
      render::CellLook look = render::LookOf(after.cells[at + 1], mono, blinkOff);
      // The index counts frame columns, not PC columns: row 2, column 5 of an 80-column frame is
      // 165. PaintCells divides it back by the same width.
      int i = r * f.columns + c;
      f.cells[static_cast<std::size_t>(i)] = {Cp437ToUnicode(after.cells[at]), look.foreground,
                                              look.background, look.underline};
      changed.push_back(i);
    }
  }
  // The cursor can move while no cell changes, so it is set even when changed stays empty.
  SetCursorOf(f, after);
  return true;
}

void Paint(Painter& p, const Frame& next, ColorMode mode, std::string& out) {
  // With a different size the old cells cannot be compared index by index, so everything is
  // painted and the comparison below is skipped.
  bool all = !p.valid || p.shown.rows != next.rows || p.shown.columns != next.columns;
  if (all) {
    // The colors are reset before clearing because many terminals erase with the current
    // background.
    out += "\x1b[0m\x1b[2J";
    p.penKnown = false;
    p.cursorKnown = false;
    // Tells PaintCursor to send the cursor's style, position and visibility again.
    p.valid = false;
  }
  bool moved = false;
  for (int r = 0; r < next.rows; ++r) {
    for (int c = 0; c < next.columns; ++c) {
      auto i = static_cast<std::size_t>(r * next.columns + c);
      if (!all && p.shown.cells[i] == next.cells[i]) continue;
      PaintCell(p, next, r, c, mode, out);
      moved = true;
    }
  }
  PaintCursor(p, next, moved, out);
  p.shown = next;
  p.valid = true;
}

// Trusts the list to name every cell that differs from p.shown; a difference left out stays on the
// terminal unpainted.
void PaintCells(Painter& p, const Frame& next, const std::vector<int>& cells, ColorMode mode,
                std::string& out) {
  if (!p.valid || p.shown.rows != next.rows || p.shown.columns != next.columns) {
    Paint(p, next, mode, out);
    return;
  }
  bool moved = false;
  for (int i : cells) {
    auto at = static_cast<std::size_t>(i);
    // p.shown is brought up to date cell by cell, so an index listed twice is painted once.
    if (at >= next.cells.size() || p.shown.cells[at] == next.cells[at]) continue;
    PaintCell(p, next, i / next.columns, i % next.columns, mode, out);
    p.shown.cells[at] = next.cells[at];
    moved = true;
  }
  PaintCursor(p, next, moved, out);
  // The cells were copied as they were painted, so the cursor fields are all that is left, and the
  // whole frame need not be copied as Paint does.
  p.shown.cursorShown = next.cursorShown;
  p.shown.cursorRow = next.cursorRow;
  p.shown.cursorColumn = next.cursorColumn;
  p.shown.cursorStyle = next.cursorStyle;
}

}  // namespace host::term
