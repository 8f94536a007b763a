// The PC text screen on a terminal: cells as the terminal shows them, and
// the output that turns the terminal's picture into the next one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/render/render.h"

namespace host::term {

enum class ColorMode : unsigned char {
  kTrueColor,  // the 16 PC colors exactly, as 24-bit color
  kAnsi16,     // the terminal's 16 colors
};

struct TermCell {
  char32_t glyph = U' ';
  std::uint32_t fg = 0, bg = 0;  // 0xRRGGBB, one of the PC colors
  bool underline = false;
  bool operator==(const TermCell&) const = default;
};

enum class CursorStyle : unsigned char { kUnderline, kBlock };

struct Frame {
  int rows = 0, columns = 0;
  std::vector<TermCell> cells;  // row by row
  bool cursorShown = false;
  int cursorRow = 0, cursorColumn = 0;  // 0-based
  CursorStyle cursorStyle = CursorStyle::kUnderline;
};

// The screen's rows a terminal of termRows shows, top to bottom. A terminal
// too short leaves out rows that are only rules or blanks (the lowest
// first), so the bottom row, with its key hints and marks, stays; where
// there are too few such rows, the bottom rows are cut.
std::vector<int> ShownRows(const render::ScreenState& screen, int termRows);
// The screen at a blink phase, fitted to a terminal of termRows x
// termColumns (ShownRows, and columns cut at the right).
Frame MakeFrame(const render::ScreenState& screen, bool blinkOff, int termRows, int termColumns);

// Brings frame, made by MakeFrame from `before` at blinkOff for a terminal of
// termRows x termColumns, up to `after` at the same phase: the cells whose
// character or attribute changed are made again and their indices (row by
// row) put in changed, with the cursor. False, frame untouched, where the
// whole frame must be made again: another adapter, row count or size.
bool UpdateFrame(Frame& frame, const render::ScreenState& before, const render::ScreenState& after,
                 bool blinkOff, int termRows, int termColumns, std::vector<int>& changed);

// What the terminal shows, as far as we know it.
struct Painter {
  Frame shown;
  bool valid = false;  // false: unknown (start, resize, after a notice)
  bool penKnown = false;
  TermCell pen;  // colors and underline of the last output
  bool cursorKnown = false;
  int row = 0, column = 0;  // where output goes next, when known
};

// Appends what changes the terminal to show next: every cell when nothing is
// known, else only the cells that differ; then the cursor.
void Paint(Painter& painter, const Frame& next, ColorMode mode, std::string& out);
// The same where only the cells listed (ascending indices) may differ from
// what a painter that knows the terminal shows, in a frame of its size;
// else as Paint.
void PaintCells(Painter& painter, const Frame& next, const std::vector<int>& cells, ColorMode mode,
                std::string& out);

// Index in the terminal's 16 colors (0-7 normal, 8-15 bright) of a PC color.
int AnsiColor(int pcColor);
// The select-graphic-rendition parameters of a color, e.g. "38;2;0;0;170"
// or "34".
std::string ColorParams(std::uint32_t rgb, bool background, ColorMode mode);

}  // namespace host::term
