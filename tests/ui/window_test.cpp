/*
 * Checks the text-window layer cell by cell: what opening, switching and closing windows does to
 * video memory, the cursor, the text attribute and the window table. The usual path is a Snapshot,
 * an open, a second Snapshot compared with what ShadowCells, ShadowOf and SingleFrameAt predict,
 * then a close that must bring the first one back. Screen coordinates count from 1, as in CharAt
 * and AttrAt. The window, console and screen state is global, so the fixture boots afresh before
 * each test. Misuse ends the program, so those cases run as entries under pc::RunProgram and are
 * judged by exit code, output and screen.
 */
#include "ui/window.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "pc/console.h"
#include "pc/machine.h"
#include "tests/support/case_name.h"
#include "ui/screen.h"
#include "ui_fixture.h"

namespace {

using pc::Byte;
using uitest::AttrAt;
using uitest::CharAt;
using uitest::Snapshot;
namespace con = pc::con;

constexpr Byte kWindowAttr = 0x1F;

// Boot here hides the base class's Boot and adds the text attribute, so a test that boots a second
// adapter, as the monochrome one does, still draws in kWindowAttr.
class WindowTest : public uitest::WindowsTest {
 protected:
  void SetUp() override { Boot(pc::Adapter::kVgaColor); }
  static void Boot(pc::Adapter adapter) {
    uitest::WindowsTest::Boot(adapter);
    ui::consoleState.TextAttr = kWindowAttr;
  }
};

struct Rect {
  int x1, y1, x2, y2;
};

// The background is dropped to black: 0x1E has foreground 14 and becomes 0x06, 0x17 has foreground
// 7 and becomes 0x08. A second pass would change the value again (0x1E, 0x06, 0x08), so a cell
// darkened twice fails the comparison.
Byte ShadowOf(Byte attr) {
  Byte fg = attr & 0x0F;
  return fg > 7 ? static_cast<Byte>(fg - 8) : Byte{0x08};
}

// For {10, 5, 30, 10} this gives row 11 from column 12 to 32, and columns 31 and 32 from row 6 to
// 10. The lower right corner belongs to the bottom strip.
std::set<std::pair<int, int>> ShadowCells(Rect r) {
  std::set<std::pair<int, int>> cells;
  if (r.y2 < 25) {
    for (int x = r.x1 + 2; x <= std::min(r.x2 + 2, 80); ++x) cells.insert({x, r.y2 + 1});
  }
  // The two shadow columns are expected together or not at all: x2 of 78 gives columns 79 and 80,
  // while 79 leaves room for one and gets none. The bottom strip is cut at column 80 instead.
  if (r.x2 < 79) {
    for (int y = r.y1 + 1; y <= r.y2; ++y) {
      cells.insert({r.x2 + 1, y});
      cells.insert({r.x2 + 2, y});
    }
  }
  return cells;
}

Byte SingleFrameAt(Rect r, int x, int y) {
  bool left = x == r.x1, right = x == r.x2, top = y == r.y1, bottom = y == r.y2;
  // A corner also lies on a side and an edge, so the corner tests must come first.
  if (top && left) return 218;
  if (top && right) return 191;
  if (bottom && left) return 192;
  if (bottom && right) return 217;
  if (left || right) return 179;
  if (top || bottom) return 196;
  return ' ';
}

// ---- Saved area, buffer, frame and shadow -------------------------------

struct AreaCase {
  Rect window;
  int lastSavedRow, lastSavedColumn;
  // Sized for the window plus two shadow columns and one shadow row, at two bytes a cell, even
  // where these leave the screen: {10, 5, 30, 10} needs 7 rows of 23 cells, 322 bytes. {60, 3, 79,
  // 8} has room for 22 cells a row but saves 21, up to column 80.
  std::size_t bufferBytes;
};

class SavedAreaTest : public WindowTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(SavedAreaTest, SavesFramesShadowsAndRestoresExactly) {
  const AreaCase& c = GetParam();
  const Rect r = c.window;
  auto before = Snapshot();
  ui::OpenWindow({static_cast<Byte>(r.x1), static_cast<Byte>(r.y1), static_cast<Byte>(r.x2),
                  static_cast<Byte>(r.y2)},
                 ui::Frame::kSingle);
  ASSERT_EQ(ui::windowState.CurrentWindow, 1);
  const ui::WindowSlot& slot = ui::CurrentSlot();
  ASSERT_TRUE(slot.SaveBuffer.has_value());
  EXPECT_EQ(slot.SaveBuffer->bytes.size(), c.bufferBytes);
  // Width and Height are one less than the saved area's size, so added to the top left corner they
  // give its last cell: 10 + 22 is column 32, 5 + 6 is row 11.
  EXPECT_EQ(slot.Width, r.x2 - r.x1 + 2);
  EXPECT_EQ(slot.Height, r.y2 - r.y1 + 1);

  // The buffer holds the saved area row after row, without padding.
  std::size_t i = 0;
  // The index moves on for saved cells alone, so a row cut off at column 80 is followed directly
  // by the next one. Spare bytes at the end of the buffer are not compared.
  for (int y = r.y1; y <= c.lastSavedRow; ++y) {
    for (int x = r.x1; x <= c.lastSavedColumn; ++x, i += 2) {
      ASSERT_EQ(slot.SaveBuffer->bytes[i], CharAt(before, x, y)) << x << "," << y;
      ASSERT_EQ(slot.SaveBuffer->bytes[i + 1], AttrAt(before, x, y)) << x << "," << y;
    }
  }

  auto after = Snapshot();
  auto shadow = ShadowCells(r);
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      bool inside = x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
      if (inside) {
        ASSERT_EQ(CharAt(after, x, y), SingleFrameAt(r, x, y)) << x << "," << y;
        ASSERT_EQ(AttrAt(after, x, y), kWindowAttr) << x << "," << y;
      } else if (shadow.count({x, y})) {
        ASSERT_EQ(CharAt(after, x, y), CharAt(before, x, y)) << x << "," << y;
        ASSERT_EQ(AttrAt(after, x, y), ShadowOf(AttrAt(before, x, y))) << x << "," << y;
      } else {
        ASSERT_EQ(CharAt(after, x, y), CharAt(before, x, y)) << x << "," << y;
        ASSERT_EQ(AttrAt(after, x, y), AttrAt(before, x, y)) << x << "," << y;
      }
    }
  }
  EXPECT_FALSE(pc::CursorShown());
  // The same 4 and 2 hold wherever the window is, because the cursor is counted from the
  // viewport's corner: for {10, 5, 30, 10} it stands on screen column 13, row 6.
  EXPECT_EQ(con::CursorColumn(), 4);
  EXPECT_EQ(con::CursorRow(), 2);
  con::Rect vp = con::Viewport();
  EXPECT_EQ(vp.x1, r.x1);
  EXPECT_EQ(vp.y2, r.y2);

  ui::CloseWindow();
  // Compares the whole snapshot, so a stray write far from the window or below row 25 shows too.
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(ui::windowState.CurrentWindow, 0);
  EXPECT_FALSE(ui::windowState.WindowTable[1].SaveBuffer.has_value());
  EXPECT_EQ(ui::windowState.WindowTable[1].Kind, ui::WindowKind::kFree);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, SavedAreaTest,
    ::testing::Values(AreaCase{{10, 5, 30, 10}, 11, 32, 322},
                      AreaCase{{50, 18, 70, 25}, 25, 72, 9 * 23 * 2},  // bottom row
                      AreaCase{{60, 3, 79, 8}, 9, 80, 7 * 22 * 2},     // no right shadow
                      AreaCase{{61, 3, 80, 8}, 9, 80, 7 * 22 * 2},     // right edge
                      AreaCase{{1, 1, 80, 25}, 25, 80, 26 * 82 * 2}),
    qvtest::NamedBy([](const AreaCase& c) {
      const Rect& w = c.window;
      return "From" + std::to_string(w.x1) + "_" + std::to_string(w.y1) + "To" +
             std::to_string(w.x2) + "_" + std::to_string(w.y2);
    }));  // no scroll

struct ShadowCase {
  Byte attr, shadow;
};

class ShadowCellTest : public WindowTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ShadowCellTest, DarkensTheForegroundOnBlack) {
  auto mem = pc::VideoMemory(pc::kColorSegment);
  std::size_t at = ui::CellOffset(7, 9);
  mem[at] = 'Q';
  mem[at + 1] = GetParam().attr;
  ui::ShadowCell(7, 9);
  EXPECT_EQ(mem[at], 'Q');
  EXPECT_EQ(mem[at + 1], GetParam().shadow);
  // pc::Cursor counts from 0 and ShadowCell from 1, so column 7, row 9 reads back as 6 and 8: the
  // cursor is left on the shadowed cell.
  EXPECT_EQ(pc::Cursor().row, 8);
  EXPECT_EQ(pc::Cursor().column, 6);
}

// 0x8F shows that the top bit goes with the background while foreground 15 becomes 7; 0x08 ends as
// 0x00, black on black.
INSTANTIATE_TEST_SUITE_P(
    Attributes, ShadowCellTest,
    ::testing::Values(ShadowCase{0x1E, 0x06}, ShadowCase{0x17, 0x08}, ShadowCase{0x8F, 0x07},
                      ShadowCase{0x70, 0x08}, ShadowCase{0x08, 0x00}),
    qvtest::NamedBy([](const ShadowCase& c) { return "Attribute" + std::to_string(c.attr); }));

TEST_F(WindowTest, ShadowCellIgnoresCellsOffTheScreen) {
  auto before = Snapshot();
  // Each pair is one step outside an edge. In the layout CharAt uses, column 0 of row 5 would be
  // the last cell of row 4, so a missing range check would darken a visible cell.
  for (auto [x, y] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}}) {
    ui::ShadowCell(static_cast<Byte>(x), static_cast<Byte>(y));
  }
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(WindowTest, ShadowsGoToColorMemoryEvenOnMonochrome) {
  // Replaces the colour boot done by SetUp. From here on each Snapshot names its segment, since
  // the default is colour memory.
  Boot(pc::Adapter::kVgaMono);
  auto colorBefore = Snapshot(pc::kColorSegment);
  ui::OpenWindow({10, 5, 30, 10}, ui::Frame::kSingle);
  auto mono = Snapshot(pc::kMonoSegment);
  auto color = Snapshot(pc::kColorSegment);
  // Below the window: nothing darkened on the display, the shadow lands in
  // color memory, built from the displayed cell.
  EXPECT_EQ(AttrAt(color, 20, 11), ShadowOf(AttrAt(mono, 20, 11)));
  EXPECT_EQ(CharAt(color, 20, 11), CharAt(mono, 20, 11));
  EXPECT_NE(AttrAt(mono, 20, 11), ShadowOf(AttrAt(mono, 20, 11)));
  EXPECT_EQ(CharAt(mono, 10, 5), 218);
  // The frame went to monochrome memory, so colour memory keeps its old attribute at the window's
  // corner.
  EXPECT_EQ(AttrAt(color, 10, 5), AttrAt(colorBefore, 10, 5));
}

// ---- Frame styles ------------------------------------------------------------

struct StyleCase {
  ui::Frame style;
  // side is the vertical line and edge the horizontal one of the outer frame; the divider fields
  // are the inner horizontal line and the pieces joining it to the left and right sides.
  Byte topLeft, topRight, bottomLeft, bottomRight, side, edge, divider, dividerLeft, dividerRight;
};

class FrameStyleTest : public WindowTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(FrameStyleTest, TitledWindowHasFrameAndDividers) {
  const StyleCase& c = GetParam();
  ui::OpenTitledWindow({5, 5, 30, 15}, c.style);
  auto m = Snapshot();
  EXPECT_EQ(CharAt(m, 5, 5), c.topLeft);
  EXPECT_EQ(CharAt(m, 30, 5), c.topRight);
  EXPECT_EQ(CharAt(m, 5, 15), c.bottomLeft);
  EXPECT_EQ(CharAt(m, 30, 15), c.bottomRight);
  EXPECT_EQ(CharAt(m, 5, 6), c.side);
  EXPECT_EQ(CharAt(m, 30, 14), c.side);
  EXPECT_EQ(CharAt(m, 17, 5), c.edge);
  EXPECT_EQ(CharAt(m, 17, 15), c.edge);
  // The dividers lie two rows inside the frame: 5 + 2 and 15 - 2.
  for (int row : {7, 13}) {
    EXPECT_EQ(CharAt(m, 5, row), c.dividerLeft);
    EXPECT_EQ(CharAt(m, 6, row), c.divider);
    EXPECT_EQ(CharAt(m, 29, row), c.divider);
    EXPECT_EQ(CharAt(m, 30, row), c.dividerRight);
  }
  EXPECT_EQ(CharAt(m, 17, 8), ' ');
  // Row 4 of the viewport is screen row 8, just below the upper divider; an untitled window starts
  // on row 2.
  EXPECT_EQ(con::CursorColumn(), 4);
  EXPECT_EQ(con::CursorRow(), 4);
  con::Rect vp = con::Viewport();
  EXPECT_EQ(vp.x1, 5);
  EXPECT_EQ(vp.y1, 5);
  EXPECT_EQ(vp.x2, 30);
  EXPECT_EQ(vp.y2, 15);
}

// kNone still blanks the window, so spaces are expected where the frame would be. kDoubleSingle
// has the outer frame of kDouble with a single divider line, hence its own joining pieces 199 and
// 182.
INSTANTIATE_TEST_SUITE_P(
    Styles, FrameStyleTest,
    ::testing::Values(StyleCase{ui::Frame::kNone, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
                      StyleCase{ui::Frame::kSingle, 218, 191, 192, 217, 179, 196, 196, 195, 180},
                      StyleCase{ui::Frame::kDouble, 201, 187, 200, 188, 186, 205, 205, 204, 185},
                      StyleCase{ui::Frame::kDoubleSingle, 201, 187, 200, 188, 186, 205, 196, 199,
                                182}),
    qvtest::NamedBy([](const StyleCase& c) {
      switch (c.style) {
        case ui::Frame::kNone: return "None";
        case ui::Frame::kSingle: return "Single";
        case ui::Frame::kDouble: return "Double";
        case ui::Frame::kDoubleSingle: return "DoubleSingle";
      }
      return "Other";
    }));

TEST_F(WindowTest, UnknownStyleKeepsTheLastFrameChars) {
  // Loads a known set first, so that the 201 and 205 below can have come from this call alone.
  ui::SetFrameChars(ui::Frame::kDouble);
  ui::SetFrameChars(static_cast<ui::Frame>(4));
  EXPECT_EQ(ui::windowState.FrameChars.TopLeft, 201);
  EXPECT_EQ(ui::windowState.FrameChars.Divider, 205);
}

// ---- Nesting, cursor, attribute, GotoWindow -----------------------------------

TEST_F(WindowTest, GotoWindowThenCloseClosesThatWindowAndFallsToTheOneBelow) {
  ui::OpenWindow({5, 5, 40, 15}, ui::Frame::kSingle);
  // Counted from window 1's corner. Each cursor is placed before the next window opens, so
  // GotoWindow has a different position to bring back for each window.
  con::PlaceCursor(7, 3);
  // Taken between the two opens, this is what window 2 saves as its background, window 1's part
  // included.
  auto underSecond = Snapshot();
  ui::consoleState.TextAttr = 0x2F;
  ui::OpenWindow({20, 8, 60, 18}, ui::Frame::kDouble);
  con::PlaceCursor(5, 6);
  ui::consoleState.TextAttr = 0x3F;
  ui::OpenWindow({30, 10, 70, 20}, ui::Frame::kSingle);

  ui::GotoWindow(1);
  EXPECT_EQ(con::CursorColumn(), 7);
  EXPECT_EQ(con::CursorRow(), 3);
  ui::GotoWindow(2);
  EXPECT_EQ(con::CursorColumn(), 5);
  EXPECT_EQ(con::CursorRow(), 6);
  // GotoWindow moves the cursor but leaves the attribute as last set, here the value from before
  // window 3 was opened.
  EXPECT_EQ(ui::consoleState.TextAttr, 0x3F);

  // Closes the current window, 2, not the one opened last. Slot 2 becomes free while slot 3 stays
  // in use, so the table can have a gap.
  ui::CloseWindow();
  EXPECT_EQ(ui::windowState.CurrentWindow, 1);
  EXPECT_EQ(ui::windowState.WindowTable[2].Kind, ui::WindowKind::kFree);
  EXPECT_EQ(ui::windowState.WindowTable[3].Kind, ui::WindowKind::kSaved);
  EXPECT_EQ(ui::consoleState.TextAttr, 0x3F);
  EXPECT_EQ(con::Viewport().x2, 40);
  // Window 2's background went back over everything, window 3's part too.
  auto now = Snapshot();
  // Window 2's area with its shadow: one row below 18 and two columns right of 60.
  for (int y = 8; y <= 19; ++y) {
    for (int x = 20; x <= 62; ++x) {
      ASSERT_EQ(CharAt(now, x, y), CharAt(underSecond, x, y)) << x << "," << y;
      ASSERT_EQ(AttrAt(now, x, y), AttrAt(underSecond, x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(CharAt(now, 70, 10), 191);  // window 3 outside that area stays
}

TEST_F(WindowTest, ClosingReturnsCursorAndOnlyTheLastRestoresTheStartAttribute) {
  ui::CloseWindow();  // at the base level: ignored
  EXPECT_EQ(ui::windowState.CurrentWindow, 0);
  // Start again with a known base cursor and attribute.
  pc::RunProgram(+[] {}, {});
  // The attribute must be set before InitWindows: it is the 0x07 in force there, not the 0x1F set
  // afterwards, that the last close brings back.
  con::PlaceCursor(9, 17);
  ui::consoleState.TextAttr = 0x07;
  ui::InitWindows();
  ui::consoleState.TextAttr = kWindowAttr;
  ui::OpenWindow({5, 5, 40, 15}, ui::Frame::kSingle);
  con::PlaceCursor(6, 4);
  ui::consoleState.TextAttr = 0x5A;
  ui::OpenWindow({20, 8, 60, 18}, ui::Frame::kSingle);
  ui::consoleState.TextAttr = 0x3C;
  ui::CloseWindow();
  // Closing an inner window does not go back to 0x5A, the attribute in force when it was opened;
  // the cursor of the window below does return.
  EXPECT_EQ(ui::consoleState.TextAttr, 0x3C);
  EXPECT_EQ(con::CursorColumn(), 6);
  EXPECT_EQ(con::CursorRow(), 4);
  ui::CloseWindow();
  EXPECT_EQ(ui::consoleState.TextAttr, 0x07);
  // With the last window gone, the viewport is the full screen again.
  EXPECT_EQ(con::Viewport().x1, 1);
  EXPECT_EQ(con::Viewport().y2, 25);
  EXPECT_EQ(con::CursorColumn(), 9);
  EXPECT_EQ(con::CursorRow(), 17);
}

// Closing after the line count changed puts back the rows that were saved,
// and only those still on the screen.
TEST_F(WindowTest, RestoreAfterTheLineCountChangedKeepsToTheSavedRows) {
  struct Case {
    Byte y1, y2, linesAtOpen, linesAtClose;
    // The last window row plus one for the shadow, limited by the line count both at opening and
    // at closing: 30 + 1 is 31 with 50 lines throughout, but 25 if either count is 25.
    int lastRestoredRow;
  } cases[] = {
      {20, 25, 25, 50, 25},  // no row below was saved, none is written
      {20, 30, 50, 25, 25},  // saved rows past the new bottom stay as they are
      {20, 30, 50, 50, 31},
  };
  for (const Case& c : cases) {
    // The second case leaves part of its window on the screen, so each case needs a fresh pattern.
    uitest::FillPattern(ui::screenState.VideoSegment);
    ui::screenState.ScreenLines = c.linesAtOpen;
    auto before = Snapshot();
    ui::OpenWindow({10, c.y1, 30, c.y2}, ui::Frame::kSingle);
    auto open = Snapshot();
    ui::screenState.ScreenLines = c.linesAtClose;
    ui::CloseWindow();
    auto after = Snapshot();
    // Goes one row past 31, the deepest row saved by these cases, to catch a restore that runs on
    // too far.
    for (int y = c.y1; y <= 32; ++y) {
      const auto& expected = y <= c.lastRestoredRow ? before : open;
      for (int x = 10; x <= 32; ++x) {
        ASSERT_EQ(CharAt(after, x, y), CharAt(expected, x, y)) << int(c.y2) << ":" << x << "," << y;
        ASSERT_EQ(AttrAt(after, x, y), AttrAt(expected, x, y)) << int(c.y2) << ":" << x << "," << y;
      }
    }
  }
  ui::screenState.ScreenLines = 25;
}

TEST_F(WindowTest, PanelKeepsTheOldContentsUntilDrawnOver) {
  auto before = Snapshot();
  ui::OpenPanel({10, 5, 30, 10});
  // A panel saves the same 322 bytes as a window of this size but draws neither frame nor shadow.
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(ui::CurrentSlot().SaveBuffer->bytes.size(), 322u);
  EXPECT_EQ(con::CursorColumn(), 4);
  EXPECT_EQ(con::CursorRow(), 2);
  con::ClearViewport();
  // The viewport takes in the outermost cells, where a window would have its frame: column 30 is
  // cleared, column 31 is not.
  EXPECT_EQ(CharAt(Snapshot(), 30, 10), ' ');
  EXPECT_EQ(CharAt(Snapshot(), 31, 10), CharAt(before, 31, 10));
  ui::CloseWindow();
  EXPECT_EQ(Snapshot(), before);
}

// ---- Fatal misuse: message, 3 s, exit code 1, screen restored ------------------

// Window 1 covers the area of all the others, so the exit step's restore of
// window 1 puts the whole screen back.
void OpenNested(int count) {
  // With its shadow this reaches column 72, row 21. The ninth window, {18, 10, 46, 18}, ends at
  // column 48, row 19 with its shadow, well inside.
  ui::OpenWindow({1, 1, 70, 20}, ui::Frame::kSingle);
  for (int i = 1; i < count; ++i) {
    ui::OpenWindow({static_cast<Byte>(2 + 2 * i), static_cast<Byte>(2 + i),
                    static_cast<Byte>(30 + 2 * i), static_cast<Byte>(10 + i)},
                   ui::Frame::kSingle);
  }
}

// Nine windows fit; the single open after them is the tenth and ends the program.
void Overflow() {
  ui::InitWindows();
  OpenNested(9);
  EXPECT_EQ(ui::windowState.CurrentWindow, 9);
  OpenNested(1);
}
void GotoFreeSlot() {
  ui::InitWindows();
  OpenNested(2);
  // Slots 1 and 2 are in use, so 5 is a free slot and has no window to go to.
  ui::GotoWindow(5);
}
void ReuseSlot() {
  ui::InitWindows();
  OpenNested(1);
  // SetWindow fills the current slot, which is still 1 after the open, and refuses one that is in
  // use.
  ui::SetWindow({2, 2, 9, 9}, ui::WindowKind::kSaved);
}

struct FailureCase {
  pc::ProgramEntry entry;
  // Without the line end, which the test adds. It also names the test case.
  std::string message;
};

class WindowFailureTest : public WindowTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WindowFailureTest, WritesWaitsThreeSecondsAndEndsWithCodeOne) {
  auto before = Snapshot();
  scope.host.output.clear();
  std::int64_t start = scope.host.now;
  int code = pc::RunProgram(GetParam().entry, {});
  EXPECT_EQ(code, 1);
  // In microseconds. TestHost moves its clock straight to each deadline, so no real time passes.
  EXPECT_EQ(scope.host.now - start, 3'000'000);
  const std::string& out = scope.host.output;
  std::string expected = GetParam().message + "\r\n";
  // Must stop the test here: with shorter output the unsigned subtraction below would wrap and
  // substr would throw.
  ASSERT_GE(out.size(), expected.size());
  EXPECT_EQ(out.substr(out.size() - expected.size()), expected);
  EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Misuse, WindowFailureTest,
    ::testing::Values(FailureCase{&Overflow, "Window Overflow"},
                      FailureCase{&GotoFreeSlot, "GotoWindow - Invalid Window Number 5"},
                      FailureCase{&ReuseSlot, "SetWindow - Tried to re-use Window 1"}),
    qvtest::NamedBy([](const FailureCase& c) { return c.message; }));

}  // namespace
