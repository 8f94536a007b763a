/*
 * Builds PC text screens in memory, fits them to a terminal and checks the escape sequences
 * written for them. Blank and Put make a screen, MakeFrame turns it into glyphs and colors of the
 * terminal's size, and Paint writes what differs from the frame its Painter last showed. A Painter
 * therefore has to live through a whole run of paints: a new one writes the screen in full.
 * Further tests cover the color tables, the Linux console's shift state and the choice of rows on
 * a short terminal.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <linux/keyboard.h>

#include <functional>
#include <string>
#include <vector>

#include "host/term/screen.h"
#include "host/term/vt.h"
#include "pc/keyboard.h"

namespace host::term {
namespace {

constexpr pc::Byte kGreyOnBlack = 0x07;

// Cells are pairs of character and attribute, hence the step of 2. The whole array is filled, not
// just 25 rows, so a test that switches to 50 rows finds blanks there. The cursor is hidden to
// keep its sequences out of the exact comparisons.
render::ScreenState Blank(pc::Adapter adapter = pc::Adapter::kVgaColor) {
  render::ScreenState s;
  s.adapter = adapter;
  s.rows = 25;
  for (std::size_t i = 0; i < s.cells.size(); i += 2) {
    s.cells[i] = ' ';
    s.cells[i + 1] = kGreyOnBlack;
  }
  s.cursorShown = false;
  return s;
}

// Row and column count from 0, while the terminal's sequences count from 1. With 80 columns, row
// 3, column 10 is cell 250 at byte 500, and shows up as "\x1b[4;11H".
void Put(render::ScreenState& s, int row, int col, pc::Byte ch, pc::Byte attr = kGreyOnBlack) {
  std::size_t at = (static_cast<std::size_t>(row) * pc::kColumns + col) * 2;
  s.cells[at] = ch;
  s.cells[at + 1] = attr;
}

// The terminal of 50 rows is larger than a 25-row screen, so nothing is cut. The string is new at
// each call and holds just what this paint wrote, while the caller's Painter remembers what is
// shown.
std::string PaintOnce(Painter& p, const render::ScreenState& s, ColorMode mode = ColorMode::kAnsi16,
                      bool blinkOff = false) {
  std::string out;
  Paint(p, MakeFrame(s, blinkOff, 50, 80), mode, out);
  return out;
}

// Painting only the cells that changed writes exactly what painting the
// whole frame writes, through a run of changes: characters, attributes
// that look alike or not, the last column, the cursor; and the whole frame
// is made again where the rows or the terminal's size change.
TEST(TermScreen, PaintingTheChangedCellsWritesWhatTheWholeFrameDoes) {
  struct Step {
    const char* what;
    std::function<void(render::ScreenState&)> change;
    int termRows = 25;
  };
  // The steps build on one another: the blink-bit step changes only the attribute of the 'Z' put
  // there earlier, and the last step needs the 50 rows set before it.
  const Step steps[] = {
      {"nothing", [](render::ScreenState&) {}},
      {"a character", [](render::ScreenState& s) { Put(s, 3, 10, 'Z'); }},
      {"two rows",
       [](render::ScreenState& s) {
         Put(s, 7, 0, 'a');
         Put(s, 9, 79, 'b', 0x1E);
       }},
      {"the last column then the next row",
       [](render::ScreenState& s) {
         Put(s, 9, 79, 'c', 0x1E);
         Put(s, 10, 0, 'd');
       }},
      {"an attribute alike (blink bit, not blinking)",
       [](render::ScreenState& s) { Put(s, 3, 10, 'Z', kGreyOnBlack | 0x80); }},
      {"the cursor shown",
       [](render::ScreenState& s) {
         s.cursorShown = true;
         s.cursor.row = 4;
         s.cursor.column = 6;
       }},
      {"a cell and the cursor moved",
       [](render::ScreenState& s) {
         Put(s, 0, 0, 0xDB, 0x4F);
         s.cursor.column = 7;
       }},
      {"a smaller terminal", [](render::ScreenState& s) { Put(s, 1, 1, 'e'); }, 24},
      {"50 rows",
       [](render::ScreenState& s) {
         s.rows = 50;
         Put(s, 40, 2, 'f');
       },
       50},
      {"then a cell", [](render::ScreenState& s) { Put(s, 45, 3, 'g'); }, 50},
  };
  auto s = Blank();
  // Both painters get the same first frame, so a later difference in output comes from the way of
  // painting and not from where they started.
  Painter whole, cells;
  std::string out;
  Paint(whole, MakeFrame(s, false, 25, 80), ColorMode::kAnsi16, out);
  Paint(cells, MakeFrame(s, false, 25, 80), ColorMode::kAnsi16, out);
  Frame frame = MakeFrame(s, false, 25, 80);
  std::vector<int> changed;
  for (const Step& step : steps) {
    // UpdateFrame finds the changed cells by comparing two screens, so the old one must be copied
    // before the step alters it.
    render::ScreenState before = s;
    step.change(s);
    std::string a, b;
    Paint(whole, MakeFrame(s, false, step.termRows, 80), ColorMode::kAnsi16, a);
    // frame.rows is what the previous step left. The steps to 24 and to 50 rows must therefore be
    // refused and the frame made again; the last step finds 50 on both sides and is updated in
    // place.
    bool sameSize = step.termRows == frame.rows && s.rows == before.rows;
    ASSERT_EQ(UpdateFrame(frame, before, s, false, step.termRows, 80, changed), sameSize)
        << step.what;
    if (!sameSize) frame = MakeFrame(s, false, step.termRows, 80);
    PaintCells(cells, frame, changed, ColorMode::kAnsi16, b);
    EXPECT_EQ(a, b) << step.what;
    // A wrong record of what is shown may write nothing wrong yet and spoil a later paint, so the
    // records are compared too.
    EXPECT_EQ(cells.shown.cells, whole.shown.cells) << step.what;
  }
}

// Codes 0x00 and 0xFF both come out as blanks, and 0x01 as a glyph instead of a control character
// that the terminal would act on.
TEST(TermScreen, Cp437GlyphsAsUtf8) {
  auto s = Blank();
  const pc::Byte text[] = {0xC9, 0xCD, 0xB0, 0x01, 0x00, 'A', 0xFF, 0x82, 0xFE};
  for (std::size_t i = 0; i < sizeof text; ++i) Put(s, 0, static_cast<int>(i), text[i]);
  Painter p;
  std::string out = PaintOnce(p, s);
  EXPECT_NE(out.find("╔═░☺ A é■"), std::string::npos) << out;
}

TEST(TermScreen, OnlyChangedCellsAreRewritten) {
  auto s = Blank();
  Put(s, 2, 5, 'x');
  Painter p;
  EXPECT_FALSE(PaintOnce(p, s).empty());
  EXPECT_EQ(PaintOnce(p, s), "");  // nothing changed: nothing written

  Put(s, 3, 10, 'Z');
  // No color is sent, since grey on black is still in force from the first paint.
  EXPECT_EQ(PaintOnce(p, s), "\x1b[4;11HZ");

  // Neighbours share one cursor move; the color goes out once.
  Put(s, 24, 78, 'a', 0x1E);
  Put(s, 24, 79, 'b', 0x1E);
  // 0x1E is color 14, yellow, on color 1, blue: 93 and 44 in the terminal's numbers.
  EXPECT_EQ(PaintOnce(p, s),
            "\x1b[25;79H\x1b[93;44ma"
            "b");

  // Two cells apart: two moves.
  Put(s, 0, 0, '1');
  Put(s, 0, 2, '2');
  // Grey on black is sent again because the cells before left yellow on blue; it then holds for
  // the second cell, which needs a move only.
  EXPECT_EQ(PaintOnce(p, s), "\x1b[1;1H\x1b[37;40m1\x1b[1;3H2");
}

TEST(TermScreen, CursorFollowsThePc) {
  auto s = Blank();
  s.cursorShown = true;
  s.cursor.row = 5;
  s.cursor.column = 7;
  s.cursor.startLine = 14;
  s.cursor.endLine = 15;
  Painter p;
  std::string first = PaintOnce(p, s);
  EXPECT_NE(first.find("\x1b[3 q\x1b[6;8H\x1b[?25h"), std::string::npos);
  s.cursor.column = 8;
  EXPECT_EQ(PaintOnce(p, s), "\x1b[6;9H");
  s.cursor.startLine = 0;  // a block
  EXPECT_EQ(PaintOnce(p, s), "\x1b[1 q");
  s.cursorShown = false;
  EXPECT_EQ(PaintOnce(p, s), "\x1b[?25l");
}

TEST(TermScreen, ClippedToTheTerminal) {
  auto s = Blank();
  s.cursorShown = true;
  s.cursor.row = 3;
  s.cursor.column = 60;
  Frame f = MakeFrame(s, false, 24, 50);
  EXPECT_EQ(f.rows, 24);
  EXPECT_EQ(f.columns, 50);
  EXPECT_EQ(f.cells.size(), 24u * 50u);
  // Column 60 lies outside 50 columns: the cursor is hidden, not moved to the edge.
  EXPECT_FALSE(f.cursorShown);
  Painter p;
  std::string out;
  Paint(p, f, ColorMode::kAnsi16, out);
  EXPECT_NE(out.find("\x1b[24;1H"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[25;"), std::string::npos);
}

TEST(TermScreen, PcColorsInTheTerminalsOrder) {
  // PC 0-7: black blue green cyan red magenta brown grey.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // The PC has blue in bit 0 and red in bit 2, the terminal the reverse, so the two bits trade
  // places and green and brightness stay. Yellow, 14 or 1110, becomes 1011, 11.
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiColor(pc), ansi[pc]) << pc;

  struct Case {
    std::uint32_t rgb;
    bool background;
    ColorMode mode;
    const char* params;
  };
  // Foregrounds are 30 plus the terminal's color, backgrounds 40 plus it, and bright ones 90 and
  // 100 plus the color without its brightness bit: 0x5555FF is PC color 9, terminal color 12, so
  // 94. True color gives the parts in decimal, 0xAA as 170.
  const Case cases[] = {
      {0x0000AA, false, ColorMode::kAnsi16, "34"},
      {0xAA0000, false, ColorMode::kAnsi16, "31"},
      {0xAA5500, false, ColorMode::kAnsi16, "33"},
      {0x5555FF, false, ColorMode::kAnsi16, "94"},
      {0xFFFF55, false, ColorMode::kAnsi16, "93"},
      {0x555555, false, ColorMode::kAnsi16, "90"},
      {0x0000AA, true, ColorMode::kAnsi16, "44"},
      {0xAAAAAA, true, ColorMode::kAnsi16, "47"},
      {0xFFFFFF, true, ColorMode::kAnsi16, "107"},
      {0xAA5500, false, ColorMode::kTrueColor, "38;2;170;85;0"},
      {0x0000AA, true, ColorMode::kTrueColor, "48;2;0;0;170"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorParams(c.rgb, c.background, c.mode), c.params) << std::hex << c.rgb;
  }
}

TEST(TermScreen, AttributesAsTheAdapterShowsThem) {
  auto s = Blank();
  Put(s, 0, 0, 'B', 0x9E);  // blinking yellow on blue
  EXPECT_TRUE(render::HasBlinkingCells(s));
  EXPECT_FALSE(render::HasBlinkingCells(Blank()));
  Frame on = MakeFrame(s, false, 25, 80);
  Frame off = MakeFrame(s, true, 25, 80);
  EXPECT_EQ(on.cells[0].fg, 0xFFFF55u);
  EXPECT_EQ(on.cells[0].bg, 0x0000AAu);
  // In the off phase the character takes the background's color; the glyph 'B' is still written,
  // invisible.
  EXPECT_EQ(off.cells[0].fg, 0x0000AAu);

  // The blink phase change repaints just that cell.
  Painter p;
  PaintOnce(p, s, ColorMode::kTrueColor, false);
  EXPECT_EQ(PaintOnce(p, s, ColorMode::kTrueColor, true),
            "\x1b[1;1H\x1b[38;2;0;0;170;48;2;0;0;170mB");

  // Monochrome: underline and reverse video.
  auto m = Blank(pc::Adapter::kMda);
  Put(m, 0, 0, 'u', 0x01);
  Put(m, 0, 1, 'r', 0x70);
  Frame mf = MakeFrame(m, false, 25, 80);
  EXPECT_TRUE(mf.cells[0].underline);
  EXPECT_FALSE(mf.cells[1].underline);
  EXPECT_EQ(mf.cells[1].fg, 0x000000u);
  EXPECT_EQ(mf.cells[1].bg, 0xAAAAAAu);
  Painter mp;
  std::string out;
  Paint(mp, mf, ColorMode::kAnsi16, out);
  // Underline has to be switched off again by 24 before the next cell, or the reversed 'r' would
  // be underlined too.
  EXPECT_NE(out.find(";4mu"), std::string::npos) << out;
  EXPECT_NE(out.find("24mr"), std::string::npos) << out;
}

TEST(TermScreen, LinuxConsoleShiftState) {
  struct Case {
    unsigned kernel, locks;
    bool sides;
    pc::Byte mask, bits;
  };
  constexpr unsigned kShiftL = 1u << KG_SHIFTL, kShiftR = 1u << KG_SHIFTR;
  constexpr unsigned kShift = 1u << KG_SHIFT, kCtrl = 1u << KG_CTRL, kAlt = 1u << KG_ALT;
  constexpr pc::Byte kOthers = pc::kShiftCtrl | pc::kShiftAlt | pc::kShiftScrollLock |
                               pc::kShiftNumLock | pc::kShiftCapsLock;
  constexpr pc::Byte kAll = kOthers | pc::kShiftLeft | pc::kShiftRight;
  // Where the sides are unknown, the mask leaves out both Shift flags, so a held Shift reports
  // nothing about them instead of claiming they are up. Lock bits are Scroll 1, Num 2 and Caps 4:
  // 0x03 gives Scroll Lock and Num Lock.
  const Case cases[] = {
      {kShift | kShiftL, 0, true, kAll, pc::kShiftLeft},
      {kShift | kShiftR | kCtrl, 0, true, kAll, pc::kShiftRight | pc::kShiftCtrl},
      {kShift, 0, false, kOthers, 0},  // a Shift key, side unknown
      {kAlt, 0x04, false, kOthers, pc::kShiftAlt | pc::kShiftCapsLock},
      {0, 0x03, true, kAll, pc::kShiftScrollLock | pc::kShiftNumLock},
  };
  for (const auto& c : cases) {
    ConsoleShift s = ShiftOfConsole(c.kernel, c.locks, c.sides);
    EXPECT_EQ(s.mask, c.mask) << c.kernel;
    EXPECT_EQ(s.bits, c.bits) << c.kernel;
  }
}

}  // namespace
// A terminal a row or two short leaves out rows that are only lines or
// blanks, the lowest first, so the bottom row (key hints, period marks)
// stays; without such rows the bottom is cut as before.
TEST(TermScreen, AShortTerminalLeavesOutRulesNotTheBottomRow) {
  constexpr pc::Byte kText = 'x', kDouble = 0xCD, kCorner = 0xBC, kHalfBlock = 0xDC;
  // An 'x' at the start of each row makes it text, so that only the rows a case turns into rules
  // can be left out.
  auto full = [&] {
    auto s = Blank();
    for (int r = 0; r < 25; ++r) Put(s, r, 0, kText);
    return s;
  };
  // A left of -2 means that several rows go: the number of rows and the bottom row are checked,
  // but no single missing row.
  struct Case {
    const char* what;
    std::vector<int> rules;  // rows made of lines and blanks only
    int termRows;
    int left;  // the row left out, or -1 for the bottom cut
  };
  const Case cases[] = {
      {"a rule above the bottom row", {23}, 24, 23},
      {"the lowest of two", {5, 20}, 24, 20},
      {"two short, two rules", {5, 20}, 23, -2},
      {"no rule: cut", {}, 24, -1},
      {"the bottom row itself is no candidate", {24}, 24, -1},
  };
  for (const Case& c : cases) {
    auto s = full();
    for (int r : c.rules) {
      // The rule ends in a corner, so corners have to count as lines as well.
      for (int col = 0; col < pc::kColumns; ++col) Put(s, r, col, col == 79 ? kCorner : kDouble);
    }
    const std::vector<int> rows = ShownRows(s, c.termRows);
    ASSERT_EQ(static_cast<int>(rows.size()), c.termRows) << c.what;
    if (c.left == -1) {
      // A plain cut keeps rows 0 to 23 on a terminal of 24, so the last one is 23.
      EXPECT_EQ(rows.back(), c.termRows - 1) << c.what;
    } else {
      EXPECT_EQ(rows.back(), 24) << c.what;
      if (c.left >= 0) {
        EXPECT_EQ(std::count(rows.begin(), rows.end(), c.left), 0) << c.what;
      }
    }
  }
  // A row of half blocks is text, not a line: the blank row above goes.
  auto s = full();
  // Row 23 is filled with half blocks and row 22 loses its 'x', so row 22 is the one to go. Screen
  // rows 23 and 24 then move up to frame rows 22 and 23, and the cursor moves with its row.
  for (int col = 0; col < pc::kColumns; ++col) Put(s, 23, col, kHalfBlock);
  Put(s, 22, 0, ' ');
  Put(s, 24, 0, 'F');
  s.cursorShown = true;
  s.cursor.row = 24;
  s.cursor.column = 3;
  Frame f = MakeFrame(s, false, 24, 80);
  EXPECT_EQ(f.cells[23 * 80].glyph, U'F');
  EXPECT_EQ(f.cells[22 * 80].glyph, U'\u2584');
  EXPECT_TRUE(f.cursorShown);
  EXPECT_EQ(f.cursorRow, 23);
  // The cursor's row has no place in the frame, so the cursor is hidden, not put on a neighbouring
  // row.
  s.cursor.row = 22;  // on the row left out
  EXPECT_FALSE(MakeFrame(s, false, 24, 80).cursorShown);
}

}  // namespace host::term
