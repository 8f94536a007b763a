/*
 * Checks the screen module against a simulated PC by reading back video memory, cursor, mode and
 * retrace counts. Most tests boot a chosen adapter, which also resets the module state, then call
 * one screen function and inspect the result. The start-up and exit tests instead run a whole
 * program, because part of the behavior happens only when that program ends. Screen state and
 * console state are globals shared by all the tests, so each test has to boot or run a program
 * before it relies on them.
 */
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/video.h"
#include "tests/support/case_name.h"

namespace {

using pc::Adapter;
using pc::Byte;
using pc::Word;

// Powers the PC on and resets every module, as at a program's start.
void Boot(Adapter adapter) {
  // The machine has to be powered on before the empty program runs. The unary plus turns the
  // lambda into a plain function pointer.
  pc::PowerOn({adapter});
  pc::RunProgram(+[] {}, {});
}

std::span<Byte> Mem(Word segment) { return pc::VideoMemory(segment); }

// Columns and rows count from 1, as in the screen calls, while pc::Cursor() counts from 0.
Byte CharAt(Word segment, int x, int y) {
  return Mem(segment)[ui::CellOffset(static_cast<Byte>(x), static_cast<Byte>(y))];
}
// Each cell is two bytes, the character first and its attribute right after it.
Byte AttrAt(Word segment, int x, int y) {
  return Mem(segment)[ui::CellOffset(static_cast<Byte>(x), static_cast<Byte>(y)) + 1];
}

// Both end columns are included, so 1 to 3 gives three characters; x2 below x1 gives an empty
// string.
std::string RowText(Word segment, int y, int x1, int x2) {
  std::string s;
  for (int x = x1; x <= x2; ++x) s += static_cast<char>(CharAt(segment, x, y));
  return s;
}

// ---- Display kind, detection and cursor shapes -------------------------

struct KindCase {
  // Expected probe result and cursor scan lines for one adapter. The segment is where that display
  // keeps its text: 0xB000 for monochrome, 0xB800 for color.
  Adapter adapter;
  Byte kind;
  bool color;
  Word segment;
  Byte normalStart, normalEnd, insertStart, insertEnd;
};

class VideoKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(VideoKindTest, ProbesKindDetectsDisplayAndShapesCursor) {
  const KindCase& c = GetParam();
  Boot(c.adapter);
  // Called before DetectDisplay on purpose of order: the probe has to give its answer without any
  // display state set up first.
  EXPECT_EQ(ui::VideoKind(), c.kind);
  ui::DetectDisplay();
  EXPECT_EQ(ui::screenState.ColorDisplay, c.color);
  EXPECT_EQ(ui::screenState.VideoSegment, c.segment);
  ui::NormalCursor();
  EXPECT_EQ(pc::Cursor().startLine, c.normalStart);
  EXPECT_EQ(pc::Cursor().endLine, c.normalEnd);
  ui::InsertCursor();
  EXPECT_EQ(pc::Cursor().startLine, c.insertStart);
  EXPECT_EQ(pc::Cursor().endLine, c.insertEnd);
  // Hiding comes last, since both shape calls before it leave a visible cursor.
  ui::HideCursor();
  EXPECT_FALSE(pc::CursorShown());
}

// CGA and EGA color expect the low shapes 6-7 and 4-7; the other adapters expect 12-13 and 7-13,
// VGA and MCGA color included.
INSTANTIATE_TEST_SUITE_P(
    AllAdapters, VideoKindTest,
    ::testing::Values(KindCase{Adapter::kMda, 1, false, 0xB000, 12, 13, 7, 13},
                      KindCase{Adapter::kCga, 2, true, 0xB800, 6, 7, 4, 7},
                      KindCase{Adapter::kEgaMono, 3, false, 0xB000, 12, 13, 7, 13},
                      KindCase{Adapter::kEgaColor, 4, true, 0xB800, 6, 7, 4, 7},
                      KindCase{Adapter::kVgaMono, 5, false, 0xB000, 12, 13, 7, 13},
                      KindCase{Adapter::kVgaColor, 6, true, 0xB800, 12, 13, 7, 13},
                      KindCase{Adapter::kMcgaMono, 7, false, 0xB000, 12, 13, 7, 13},
                      KindCase{Adapter::kMcgaColor, 8, true, 0xB800, 12, 13, 7, 13}),
    qvtest::NamedBy([](const KindCase& c) { return qvtest::AdapterName(c.adapter); }));

// ---- Line modes ----------------------------------------------------------

struct LinesCase {
  // One request for a line count and what the machine must report afterwards. The lines value is
  // checked twice, in the module's state and in the machine's own row count.
  Adapter adapter;
  bool extended;
  Byte lines;
  Word mode;
  bool cursorHidden;
};

class SetScreenLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(SetScreenLinesTest, SwitchesOnlyWhereTheAdapterAllows) {
  const LinesCase& c = GetParam();
  Boot(c.adapter);
  // Makes the cursor visible first, so a hidden cursor at the end can only come from
  // SetScreenLines.
  ui::NormalCursor();
  // Zero is no valid result here, so the check below passes only if SetScreenLines stores the
  // count itself, even when it stays at 25.
  ui::screenState.ScreenLines = 0;
  ui::screenState.UseExtendedLines = c.extended;
  ui::SetScreenLines();
  EXPECT_EQ(ui::screenState.ScreenLines, c.lines);
  EXPECT_EQ(pc::CurrentMode(), c.mode);
  EXPECT_EQ(pc::ScreenRows(), c.lines);
  EXPECT_EQ(!pc::CursorShown(), c.cursorHidden);
}

// One mode value serves both extended sizes: the eight-line font gives 43 rows on EGA and 50 on
// VGA.
constexpr Word kMode43 = pc::kModeText80Color | pc::kEightLineFont;

// A hidden cursor marks the cases where a switch was tried. VGA and EGA mono end with 25 lines in
// their own mode but a hidden cursor, while MCGA, CGA and MDA keep theirs visible because nothing
// was switched.
INSTANTIATE_TEST_SUITE_P(
    PerKind, SetScreenLinesTest,
    ::testing::Values(LinesCase{Adapter::kVgaColor, true, 50, kMode43, true},
                      LinesCase{Adapter::kEgaColor, true, 43, kMode43, true},
                      LinesCase{Adapter::kVgaColor, false, 25, pc::kModeText80Color, false},
                      LinesCase{Adapter::kMcgaColor, true, 25, pc::kModeText80Color, false},
                      LinesCase{Adapter::kMcgaMono, true, 25, pc::kModeText80Mono, false},
                      LinesCase{Adapter::kCga, true, 25, pc::kModeText80Color, false},
                      LinesCase{Adapter::kMda, true, 25, pc::kModeText80Mono, false},
                      // A monochrome display cannot show the color mode.
                      LinesCase{Adapter::kVgaMono, true, 25, pc::kModeText80Mono, true},
                      LinesCase{Adapter::kEgaMono, true, 25, pc::kModeText80Mono, true}),
    qvtest::NamedBy([](const LinesCase& c) {
      return qvtest::AdapterName(c.adapter) + (c.extended ? "Asks43Or50" : "Asks25");
    }));

// ---- MoveVideo -------------------------------------------------------------

constexpr Word kNormal = 0;  // ordinary memory in the copy table

// Waits are counted for each two bytes copied on a CGA; kNormal stands for a plain buffer at
// either end.
struct CopyCase {
  Word from, to;
  unsigned long waitsPerWord;
};

// The buffer matters only for kNormal; with a video segment it is ignored and the offset counts
// from the segment's start.
ui::FarAddr Addr(Word segment, std::vector<Byte>& buffer, std::size_t offset) {
  return segment == kNormal ? ui::MemoryAddr(buffer, offset) : ui::VideoAddr(segment, offset);
}

// Gives the test direct access to the same bytes that Addr describes, so it can fill and check
// them without going through MoveVideo. The pointer holds only while the buffer is not resized.
Byte* Bytes(Word segment, std::vector<Byte>& buffer, std::size_t offset) {
  return segment == kNormal ? buffer.data() + offset : Mem(segment).data() + offset;
}

// Copies 20 bytes, which is 10 words, so a case with 2 waits per word must count 2 * 20 / 2 = 20
// retrace waits. The wait figure is a separate argument so that the same case can be run expecting
// none.
void CheckCopy(Adapter adapter, const CopyCase& c, unsigned long waitsPerWord) {
  Boot(adapter);
  constexpr Word kCount = 20;
  // Far enough apart that a copy within one segment does not overlap: the source takes bytes 160
  // to 179 and the target 480 to 499.
  constexpr std::size_t kFromOffset = 160, kToOffset = 480;
  std::vector<Byte> src(1000), dst(1000, 0xEE);
  Byte* from = Bytes(c.from, src, kFromOffset);
  for (Word i = 0; i < kCount; ++i) from[i] = static_cast<Byte>(0x41 + i);
  // Cleared right before the copy, so waits from booting are not counted.
  pc::ResetRetraceWaits();
  ui::MoveVideo(Addr(c.from, src, kFromOffset), Addr(c.to, dst, kToOffset), kCount);
  EXPECT_EQ(pc::RetraceWaits(), waitsPerWord * kCount / 2) << std::hex << c.from << " -> " << c.to;
  Byte* to = Bytes(c.to, dst, kToOffset);
  for (Word i = 0; i < kCount; ++i) EXPECT_EQ(to[i], 0x41 + i);
  EXPECT_NE(to[kCount], 0x41 + kCount);  // nothing past the count
}

class MoveVideoCgaTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(MoveVideoCgaTest, WaitsPerWordOnColorMemoryOnly) {
  CheckCopy(Adapter::kCga, GetParam(), GetParam().waitsPerWord);
}

// Reuses every direction of the table but passes 0 in place of its wait figure, since only the CGA
// needs to wait.
TEST_P(MoveVideoCgaTest, NeverWaitsWithEgaOrVgaBios) {
  CheckCopy(Adapter::kEgaColor, GetParam(), 0);
  CheckCopy(Adapter::kVgaColor, GetParam(), 0);
}

// Each end in 0xB800 costs one wait per word, so color to color costs two. Plain memory and the
// monochrome segment cost none, even on the CGA.
INSTANTIATE_TEST_SUITE_P(
    Directions, MoveVideoCgaTest,
    ::testing::Values(CopyCase{kNormal, 0xB800, 1}, CopyCase{0xB800, kNormal, 1},
                      CopyCase{0xB800, 0xB800, 2}, CopyCase{kNormal, kNormal, 0},
                      CopyCase{kNormal, 0xB000, 0}, CopyCase{0xB000, 0xB000, 0}),
    qvtest::NamedBy([](const CopyCase& c) {
      auto place = [](Word s) {
        // Four hex digits and the closing zero need five characters, so eight are enough.
        std::array<char, 8> hex{};
        std::snprintf(hex.data(), hex.size(), "%04X", unsigned{s});
        return s == kNormal ? std::string("Memory") : "Segment" + std::string(hex.data());
      };
      return place(c.from) + "To" + place(c.to);
    }));

TEST(MoveVideoTest, CountZeroChangesNothing) {
  Boot(Adapter::kCga);
  std::vector<Byte> src(16, 0x55);
  // A real copy is needed, because Mem returns a view that would change along with the memory and
  // always compare equal to itself.
  std::vector<Byte> before(Mem(0xB800).begin(), Mem(0xB800).end());
  pc::ResetRetraceWaits();
  ui::MoveVideo(ui::MemoryAddr(src), ui::VideoAddr(0xB800, 0), 0);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), Mem(0xB800).begin()));
  EXPECT_EQ(pc::RetraceWaits(), 0u);
}

TEST(MoveVideoTest, ClipsCopiesToTheMemoryThatExists) {
  Boot(Adapter::kVgaColor);
  std::vector<Byte> src(64, 0x5A);
  // The size in bytes, so it is also the first offset that lies outside the segment.
  std::size_t end = pc::VideoMemory(0xB800).size();
  // Past the end of video memory: only the bytes that fit are written.
  ui::MoveVideo(ui::MemoryAddr(src), ui::VideoAddr(0xB800, end - 4), 64);
  for (std::size_t i = end - 4; i < end; ++i) EXPECT_EQ(Mem(0xB800)[i], 0x5A);
  // Offset beyond the end, unknown segment, short source: no out-of-bounds.
  ui::MoveVideo(ui::MemoryAddr(src), ui::VideoAddr(0xB800, end + 10), 64);
  // No video memory lies at this segment, so the call must have no effect.
  ui::MoveVideo(ui::MemoryAddr(src), ui::VideoAddr(0x1234, 0), 64);
  std::vector<Byte> small(4, 0x11);
  // The source is shorter than the count here, so only offsets 0 to 3 receive 0x11. The last copy
  // below reads those bytes back.
  ui::MoveVideo(ui::MemoryAddr(small), ui::VideoAddr(0xB800, 0), 64);
  EXPECT_EQ(Mem(0xB800)[3], 0x11);
  EXPECT_NE(Mem(0xB800)[4], 0x11);
  std::vector<Byte> dst(8, 0);
  // Only two bytes of room remain from offset 6 in a buffer of eight, so the count of 64 is cut by
  // the target this time.
  ui::MoveVideo(ui::VideoAddr(0xB800, 0), ui::MemoryAddr(dst, 6), 64);
  EXPECT_EQ(dst[6], 0x11);
  EXPECT_EQ(dst[5], 0);
}

// ---- Direct writes ---------------------------------------------------------

TEST(PaintBackdropTest, MonochromeUsesShadeInBrightWhite) {
  Boot(Adapter::kMda);
  ui::DetectDisplay();
  // An attribute that differs from both the argument and the painted 0x0F, so the later check
  // shows that painting neither used up nor changed it.
  pc::con::consoleState.TextAttr = 0x1E;
  auto cursor = pc::Cursor();
  // Offset 8000 is the first byte after 80 * 50 cells of two bytes, so this marker reveals
  // painting that runs too far.
  Mem(0xB000)[8000] = 0x33;
  // Both arguments must be ignored on a monochrome display; every cell gets 0xB1 with attribute
  // 0x0F instead.
  ui::PaintBackdrop(0x4E, 'X');
  for (std::size_t i = 0; i < 8000; i += 2) {
    // ASSERT stops at the first wrong cell, where EXPECT could report up to 4000 of them.
    ASSERT_EQ(Mem(0xB000)[i], 0xB1) << i;
    ASSERT_EQ(Mem(0xB000)[i + 1], 0x0F) << i;
  }
  EXPECT_EQ(Mem(0xB000)[8000], 0x33);  // the 80 x 50 cells only
  EXPECT_EQ(pc::con::consoleState.TextAttr, 0x1E);
  EXPECT_EQ(pc::Cursor().row, cursor.row);
  EXPECT_EQ(pc::Cursor().column, cursor.column);
}

// The CGA shows 25 rows, yet all 50 must be painted. The attribute of cell 80, 50 is the last
// byte, offset 7999, just before the marker.
TEST(PaintBackdropTest, ColorUsesItsArgumentsOnAllFiftyRows) {
  Boot(Adapter::kCga);
  ui::DetectDisplay();
  Mem(0xB800)[8000] = 0x33;
  ui::PaintBackdrop(0x4E, 0xB0);
  EXPECT_EQ(CharAt(0xB800, 1, 1), 0xB0);
  EXPECT_EQ(AttrAt(0xB800, 80, 50), 0x4E);
  EXPECT_EQ(Mem(0xB800)[8000], 0x33);
}

// The two flags decide whether the given colors are used at all; expected is the complete
// attribute byte.
struct ColorsCase {
  bool inUse, colorDisplay;
  Byte fg, bg, expected;
};

class SetColorsTest : public ::testing::TestWithParam<ColorsCase> {};

TEST_P(SetColorsTest, GivesAttribute) {
  const ColorsCase& c = GetParam();
  Boot(Adapter::kVgaColor);
  // The flags are set by hand after booting, so a VGA color machine can stand for a monochrome
  // display too.
  ui::screenState.ColorPalettesInUse = c.inUse;
  ui::screenState.ColorDisplay = c.colorDisplay;
  // No case expects 0x07, so a call that leaves the attribute alone fails.
  pc::con::consoleState.TextAttr = 0x07;
  ui::SetColors(c.fg, c.bg);
  EXPECT_EQ(pc::con::consoleState.TextAttr, c.expected);
}

// With palettes on a color display, the background keeps three bits and moves up four: 1 on 15
// gives 0x71, and 14 on 9 gives 0x1E. A foreground above 15 also sets the top bit, so 20 on 3
// gives 0x80 + 0x30 + 0x04 = 0xB4. If either flag is off, foreground 0 gives 0x70 and others give
// 0x0F.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetColorsTest,
    ::testing::Values(ColorsCase{false, true, 0, 15, 0x70}, ColorsCase{false, true, 1, 15, 0x0F},
                      ColorsCase{true, true, 1, 15, 0x71}, ColorsCase{true, false, 1, 15, 0x0F},
                      ColorsCase{true, false, 0, 3, 0x70}, ColorsCase{true, true, 20, 3, 0xB4},
                      ColorsCase{true, true, 14, 9, 0x1E}),
    qvtest::NamedBy([](const ColorsCase& c) {
      return std::string(c.inUse ? "Palettes" : "NoPalettes") +
             (c.colorDisplay ? "Color" : "Mono") + "Fg" + std::to_string(c.fg) + "Bg" +
             std::to_string(c.bg);
    }));

TEST(PokeTextTest, LastCellWritesWithoutScrollingOrMovingTheCursor) {
  Boot(Adapter::kVgaColor);
  ui::DetectDisplay();
  // Text in the top row would move or vanish if the write to the last cell scrolled the screen.
  ui::WriteAt(1, 1, "top");
  auto cursor = pc::Cursor();
  // PokeText takes its color from the console's current attribute, so it is set before the call.
  pc::con::consoleState.TextAttr = 0x2F;
  ui::PokeText(80, 25, "Z");
  EXPECT_EQ(CharAt(0xB800, 80, 25), 'Z');
  EXPECT_EQ(AttrAt(0xB800, 80, 25), 0x2F);
  EXPECT_EQ(RowText(0xB800, 1, 1, 3), "top");
  EXPECT_EQ(pc::Cursor().row, cursor.row);
  EXPECT_EQ(pc::Cursor().column, cursor.column);
}

TEST(PokeTextTest, RunsOnLinearlyAndCutsAtEightyCharacters) {
  Boot(Adapter::kCga);
  ui::DetectDisplay();
  // Starting at column 79, A and B fill the row and C goes on to column 1 of row 2.
  ui::PokeText(79, 1, "ABC");
  EXPECT_EQ(RowText(0xB800, 1, 79, 80), "AB");
  EXPECT_EQ(CharAt(0xB800, 1, 2), 'C');
  // The cut at 80 makes the text fill row 3 exactly, so the first cell of row 4 must stay blank.
  ui::PokeText(1, 3, std::string(100, 'q'));
  EXPECT_EQ(RowText(0xB800, 3, 1, 80), std::string(80, 'q'));
  EXPECT_EQ(CharAt(0xB800, 1, 4), ' ');
}

// ---- Console-layer writes ---------------------------------------------------

TEST(WriteAtTest, WritesRelativeToTheViewport) {
  Boot(Adapter::kVgaColor);
  pc::con::SetViewport(10, 5, 30, 10);
  // The viewport's corner is its position 1, 1, so column 10 + 2 - 1 = 11 and row 5 + 3 - 1 = 7.
  ui::WriteAt(2, 3, "hi");
  EXPECT_EQ(RowText(0xB800, 7, 11, 12), "hi");
}

// The viewport has six rows, so row 20 is refused and the cursor stays at 3, 2, which is screen
// cell 12, 6. Cell 10, 24 is where the text would land if the position were taken unchecked.
TEST(WriteAtTest, PositionOutsideTheViewportWritesAtTheCursor) {
  Boot(Adapter::kVgaColor);
  pc::con::SetViewport(10, 5, 30, 10);
  pc::con::PlaceCursor(3, 2);
  ui::WriteAt(1, 20, "X");
  EXPECT_EQ(CharAt(0xB800, 12, 6), 'X');
  EXPECT_EQ(CharAt(0xB800, 10, 24), ' ');
}

// x1 and x2 are the viewport's edges, while the expected column counts from the screen's left
// edge.
struct CenterCase {
  int x1, x2;
  int length;
  int column;  // absolute
};

class WriteCenteredTest : public ::testing::TestWithParam<CenterCase> {};

TEST_P(WriteCenteredTest, StartsAtColumn) {
  const CenterCase& c = GetParam();
  Boot(Adapter::kVgaColor);
  pc::con::SetViewport(c.x1, 3, c.x2, 12);
  std::string text(static_cast<std::size_t>(c.length), 'm');
  ui::WriteCentered(2, text);
  // The blank to the left proves that the text starts here and not earlier. It needs a column
  // above 1, which every case has. Row 2 of a viewport starting at row 3 is screen row 4.
  EXPECT_EQ(CharAt(0xB800, c.column - 1, 4), ' ');
  EXPECT_EQ(CharAt(0xB800, c.column, 4), 'm');
}

// The text need not sit exactly in the middle. Ten characters in 80 columns start at 37, leaving
// 36 blanks before and 34 after, and eleven start there too. In columns 11 to 50 the start is 27,
// which is position 17 inside the viewport.
INSTANTIATE_TEST_SUITE_P(Widths, WriteCenteredTest,
                         ::testing::Values(CenterCase{1, 80, 10, 37}, CenterCase{1, 79, 10, 35},
                                           CenterCase{11, 50, 10, 27}, CenterCase{1, 80, 11, 37},
                                           CenterCase{21, 60, 1, 42}),
                         qvtest::NamedBy([](const CenterCase& c) {
                           return "Columns" + std::to_string(c.x1) + "To" + std::to_string(c.x2) +
                                  "Length" + std::to_string(c.length);
                         }));

TEST(ClearAreaTest, ClearsTheRectangleAndLeavesTheFullScreen) {
  Boot(Adapter::kVgaColor);
  ui::DetectDisplay();
  ui::PaintBackdrop(0x17, '#');
  // Lies away from the cleared area, so the test shows that ClearArea counts from the screen's
  // corner and not from the active viewport.
  pc::con::SetViewport(20, 20, 30, 22);
  pc::con::consoleState.TextAttr = 0x4F;
  ui::ClearArea(5, 5, 10, 6);
  EXPECT_EQ(CharAt(0xB800, 5, 5), ' ');
  EXPECT_EQ(AttrAt(0xB800, 10, 6), 0x4F);
  // These three cells touch the rectangle on the left, right and bottom, so an edge that is off by
  // one is caught.
  EXPECT_EQ(CharAt(0xB800, 4, 5), '#');
  EXPECT_EQ(CharAt(0xB800, 11, 6), '#');
  EXPECT_EQ(CharAt(0xB800, 5, 7), '#');
  // ClearArea does not restore the viewport of 20 to 30 set above; callers must expect the full
  // screen afterwards.
  auto vp = pc::con::Viewport();
  EXPECT_EQ(vp.x1, 1);
  EXPECT_EQ(vp.y1, 1);
  EXPECT_EQ(vp.x2, 80);
  EXPECT_EQ(vp.y2, 25);
}

TEST(ClearAreaTest, InvalidRectangleClearsNothing) {
  Boot(Adapter::kVgaColor);
  ui::DetectDisplay();
  ui::PaintBackdrop(0x17, '#');
  // The left edge is beyond the right one. Column 7 lies between them, so it would be blank if the
  // edges were swapped.
  ui::ClearArea(10, 5, 5, 6);
  EXPECT_EQ(CharAt(0xB800, 1, 1), '#');
  EXPECT_EQ(CharAt(0xB800, 7, 5), '#');
}

// ---- Start-up and exit ------------------------------------------------------

struct Seen {
  // Snapshot of the state right after InitScreen, taken while the program still runs, since ending
  // it may change the mode and cursor again.
  Byte lines = 0;
  bool palettes = false;
  bool color = false;
  Byte startupMode = 0;
  Byte cursorStart = 0;
  Word mode = 0;
  std::string row25;
  Byte cursorRow = 0, cursorColumn = 0;
  std::int64_t micros = 0;
  // Both start at the opposite of what the test expects, so the checks fail if nothing was
  // recorded.
  bool checkBreak = true, checkSnow = false;
};
// A global, because RunProgram is given a plain function, which cannot capture a local variable.
Seen seen;

void RecordInit() {
  std::int64_t before = pc::CurrentHost().NowMicros();
  ui::InitScreen();
  // Measured on the host's clock, so it covers the time for which the loading text is held.
  seen.micros = pc::CurrentHost().NowMicros() - before;
  seen.lines = ui::screenState.ScreenLines;
  seen.palettes = ui::screenState.ColorPalettesInUse;
  seen.color = ui::screenState.ColorDisplay;
  seen.startupMode = ui::screenState.StartupMode;
  seen.cursorStart = pc::Cursor().startLine;
  seen.mode = pc::CurrentMode();
  // Uses the displayed segment rather than a fixed one, since this runs on monochrome adapters as
  // well.
  seen.row25 = RowText(pc::DisplayedSegment(), 25, 1, 12);
  seen.cursorRow = pc::Cursor().row;
  seen.cursorColumn = pc::Cursor().column;
  seen.checkBreak = pc::con::consoleState.BreakChecked;
  seen.checkSnow = pc::con::consoleState.SnowSuppressed;
}

Seen RunInit(Adapter adapter, const std::vector<std::string>& params) {
  pc::PowerOn({adapter});
  // Cleared before each run so that no values from an earlier test survive; the result is returned
  // as a copy.
  seen = Seen{};
  pc::RunProgram(&RecordInit, params);
  return seen;
}

TEST(InitScreenTest, ShowsLoadingThenErasesItAndSetsUpTheDisplay) {
  Seen s = RunInit(Adapter::kVgaColor, {});
  EXPECT_EQ(s.lines, 25);
  EXPECT_TRUE(s.color);
  EXPECT_TRUE(s.palettes);
  EXPECT_EQ(s.startupMode, pc::kModeText80Color);
  EXPECT_EQ(s.cursorStart, 12);  // normal cursor on VGA
  EXPECT_EQ(s.row25, std::string(12, ' '));
  // Cursor rows count from 0, so 24 is the bottom row of 25.
  EXPECT_EQ(s.cursorRow, 24);
  EXPECT_EQ(s.cursorColumn, 0);
  // The loading text has to stay for at least a quarter of a second.
  EXPECT_GE(s.micros, 250000);
  EXPECT_FALSE(s.checkBreak);
  EXPECT_TRUE(s.checkSnow);
}

TEST(InitScreenTest, MonochromeTurnsColorPalettesOff) {
  Seen s = RunInit(Adapter::kMda, {});
  EXPECT_FALSE(s.color);
  EXPECT_FALSE(s.palettes);
  EXPECT_EQ(s.startupMode, pc::kModeText80Mono);
}

struct ParamCase {
  Adapter adapter;
  std::vector<std::string> params;
  Byte lines;
};

class InitScreenParamTest : public ::testing::TestWithParam<ParamCase> {};

// Runs the whole start-up with command-line parameters. A successful switch hides the cursor, so
// the hidden bit would remain in the start line if the cursor were shaped before the switch.
TEST_P(InitScreenParamTest, ExtendedLinesParameter) {
  const ParamCase& c = GetParam();
  Seen s = RunInit(c.adapter, c.params);
  EXPECT_EQ(s.lines, c.lines);
  // The normal cursor is set after the line switch.
  EXPECT_TRUE((s.cursorStart & pc::kCursorHidden) == 0);
}

// A lone letter a in either case counts, but only among the first two parameters: x, A gives 50
// lines while x, y, a stays at 25. Longer text such as AA does not count, and CGA and MCGA ignore
// the request.
INSTANTIATE_TEST_SUITE_P(Params, InitScreenParamTest,
                         ::testing::Values(ParamCase{Adapter::kVgaColor, {"a"}, 50},
                                           ParamCase{Adapter::kVgaColor, {"x", "A"}, 50},
                                           ParamCase{Adapter::kEgaColor, {"A"}, 43},
                                           ParamCase{Adapter::kVgaColor, {"AA"}, 25},
                                           ParamCase{Adapter::kVgaColor, {"x", "y", "a"}, 25},
                                           ParamCase{Adapter::kVgaColor, {"b"}, 25},
                                           ParamCase{Adapter::kCga, {"a"}, 25},
                                           ParamCase{Adapter::kMcgaColor, {"a"}, 25}),
                         qvtest::NamedBy([](const ParamCase& c) {
                           std::string name = qvtest::AdapterName(c.adapter);
                           // The parameters go into the name because GoogleTest needs unique names
                           // and several cases share an adapter.
                           for (const auto& p : c.params) name += "_" + p;
                           return name;
                         }));

// Simply returns after drawing, so whatever differs afterwards was done as the program ended.
void InitAndDraw() {
  ui::InitScreen();
  ui::WriteAt(1, 1, "kept");
}

TEST(ExitScreenTest, LeavesTheScreenWhenTheModeIsUnchanged) {
  pc::PowerOn({Adapter::kVgaColor});
  EXPECT_EQ(pc::RunProgram(&InitAndDraw, {}), 0);
  EXPECT_EQ(pc::CurrentMode(), pc::kModeText80Color);
  EXPECT_EQ(RowText(0xB800, 1, 1, 4), "kept");
  // Counted from 0, so this is row 24 of the screen.
  EXPECT_EQ(pc::Cursor().row, 23);
  EXPECT_EQ(pc::Cursor().column, 0);
}

// The parameter makes InitScreen switch to 50 lines, so the mode at exit differs from the one at
// start and has to be set back.
TEST(ExitScreenTest, ReturnsFromFiftyLinesToTheStartupMode) {
  pc::PowerOn({Adapter::kVgaColor});
  pc::RunProgram(&InitAndDraw, {"a"});
  EXPECT_EQ(pc::CurrentMode(), pc::kModeText80Color);
  EXPECT_EQ(pc::ScreenRows(), 25);
  EXPECT_EQ(RowText(0xB800, 1, 1, 4), "    ");  // the mode set cleared it
}

TEST(ExitScreenTest, ProgramStartedInFortyThreeLinesReturnsToTwentyFive) {
  pc::PowerOn({Adapter::kEgaColor});
  // Set after power-on and before the program, so the program finds 43 lines already active. The
  // exit goes back to the plain color mode without the font flag, hence 25 lines.
  pc::SetMode(pc::kModeText80Color | pc::kEightLineFont);
  pc::RunProgram(&InitAndDraw, {});
  EXPECT_EQ(pc::CurrentMode(), pc::kModeText80Color);
  EXPECT_EQ(pc::ScreenRows(), 25);
}

// Switches to 50 lines after InitScreen has noted the start-up mode, then stops through Halt
// instead of returning.
void InitThenHalt() {
  ui::InitScreen();
  ui::screenState.UseExtendedLines = true;
  ui::SetScreenLines();
  pc::Halt(3);
}

TEST(ExitScreenTest, RunsOnHaltToo) {
  pc::PowerOn({Adapter::kVgaColor});
  // The code given to Halt comes back as RunProgram's result, and the mode must still be restored
  // on this path.
  EXPECT_EQ(pc::RunProgram(&InitThenHalt, {}), 3);
  EXPECT_EQ(pc::CurrentMode(), pc::kModeText80Color);
}

}  // namespace
