/*
 * Runs small programs that write through pc::con and then reads the result from the color text
 * memory, the cursor and the viewport. RunOnPc powers the machine on anew, so a test does not see
 * the screen of another. Row and AttrAt count screen positions from 1, PlaceCursor counts from 1
 * inside the viewport, and pc::Cursor counts from 0 on the screen.
 */
#include "pc/console.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/video.h"

namespace {

// A cell is two bytes, the character and then its attribute. Row 6, column 11 starts at (5 * 80 +
// 10) * 2 = 820.
std::string Row(int row, int from, int count) {
  auto mem = pc::VideoMemory(pc::kColorSegment);
  std::string s;
  for (int c = from; c < from + count; ++c) {
    s += static_cast<char>(mem[(static_cast<std::size_t>(row - 1) * 80 + c - 1) * 2]);
  }
  return s;
}

pc::Byte AttrAt(int row, int col) {
  return pc::VideoMemory(
      pc::kColorSegment)[(static_cast<std::size_t>(row - 1) * 80 + col - 1) * 2 + 1];
}

void RunOnPc(void (*entry)()) {
  pc::PowerOn({});
  pc::RunProgram(entry, {});
}

TEST(ConsoleTest, WrapsAtRightEdgeAndScrollsInsideViewport) {
  RunOnPc([] {
    pc::con::SetViewport(11, 6, 15, 7);  // 5 columns, 2 rows
    pc::con::consoleState.TextAttr = 0x1E;
    pc::con::Write("ABCDEFGHIJKL");
  });
  // ABCDE scrolled away; FGHIJ on the first row, KL on the second.
  EXPECT_EQ(Row(6, 11, 5), "FGHIJ");
  EXPECT_EQ(Row(7, 11, 5), "KL   ");
  EXPECT_EQ(AttrAt(7, 15), 0x1E) << "scrolled-in line is blank in TextAttr";
  EXPECT_EQ(Row(6, 10, 1), " ") << "outside the viewport untouched";
  EXPECT_EQ(Row(8, 11, 5), "     ");
  // KL ends in screen row 7 with the cursor on column 13; from zero that is 6 and 12.
  EXPECT_EQ(pc::Cursor().row, 6);
  EXPECT_EQ(pc::Cursor().column, 12);
}

TEST(ConsoleTest, OutOfViewportPositionIsIgnored) {
  RunOnPc([] {
    pc::con::SetViewport(1, 1, 10, 5);
    pc::con::PlaceCursor(3, 2);
    pc::con::PlaceCursor(11, 1);  // right of the viewport
    pc::con::PlaceCursor(1, 6);   // below it
    pc::con::PlaceCursor(0, 1);
    pc::con::Write("x");
  });
  EXPECT_EQ(Row(2, 3, 1), "x");
}

TEST(ConsoleTest, WritingTheLastCellScrolls) {
  RunOnPc([] {
    pc::con::PlaceCursor(1, 1);
    pc::con::Write("top");
    pc::con::PlaceCursor(80, 25);
    pc::con::Write("z");
  });
  EXPECT_EQ(Row(24, 80, 1), "z");
  EXPECT_EQ(Row(1, 1, 3), "   ");
}

TEST(ConsoleTest, ControlCharactersAndColors) {
  RunOnPc([] {
    pc::con::SetViewport(5, 3, 20, 10);
    // Two backspaces put X over b, the return puts Y over a, and the line feed keeps the column,
    // so Z lands below X.
    pc::con::Write("abc\b\bX\rY\nZ");
    pc::con::consoleState.TextAttr = 0x00;
    pc::con::SetForeground(0x14);  // above 15: low nibble and blink
    pc::con::SetBackground(9);
    pc::con::PlaceCursor(1, 5);
    pc::con::Write("c");
    pc::con::ClearToLineEnd();
  });
  EXPECT_EQ(Row(3, 5, 3), "YXc");
  EXPECT_EQ(Row(4, 6, 1), "Z");
  // Blink 0x80, background 9 cut to 1 as 0x10, and foreground 4 make 0x94.
  EXPECT_EQ(AttrAt(7, 5), 0x94);
  EXPECT_EQ(AttrAt(7, 20), 0x94);
  EXPECT_EQ(AttrAt(7, 21), 0x07);
}

TEST(ConsoleTest, ReadKeyGivesExtendedKeysAsZeroThenScan) {
  pc::PowerOn({});
  pc::PushKey({0, 0x3B});
  pc::PushKey({'a', 0x1E});
  std::string got;
  pc::RunProgram(
      [&] {
        while (pc::con::KeyWaiting()) got += pc::con::ReadKeyChar();
      },
      {});
  // The length is needed because the text starts with a zero. The literal is split so that \x3B
  // does not swallow the a.
  EXPECT_EQ(got, std::string("\0\x3B"
                             "a",
                             3));
}

TEST(ConsoleTest, TextModeResetsViewport) {
  RunOnPc([] {
    pc::con::SetViewport(2, 2, 5, 5);
    pc::con::SetTextMode(pc::kModeText80Color | pc::kEightLineFont);
  });
  EXPECT_EQ(pc::ScreenRows(), 50);
  auto v = pc::con::Viewport();
  EXPECT_EQ(v.x2, 80);
  EXPECT_EQ(v.y2, 50);
}

}  // namespace
