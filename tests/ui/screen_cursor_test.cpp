// Cursor shapes fit the character cell in every line mode.
#include <gtest/gtest.h>

#include <string>

#include "pc/video.h"
#include "tests/support/case_name.h"
#include "tests/support/driver.h"
#include "ui/screen.h"

namespace {

// The last four numbers are the scan lines expected once each cursor call has run, after the line
// mode is set.
struct ShapeCase {
  const char* name;
  pc::Adapter adapter;
  bool extended;
  int lines;
  pc::Byte normalStart, normalEnd, insertStart, insertEnd;
};

// GoogleTest finds this overload by argument lookup, so a failing case prints its name instead of
// raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class CursorShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(CursorShapeTest, KeepsTheShapeWhereTheCellHoldsItAndFitsItOtherwise) {
  const ShapeCase& c = GetParam();
  // These outlive the driven program: the lambda fills them by reference while it runs, and the
  // checks read them after Drive returns.
  int lines = 0;
  pc::CursorState normal, insert;
  bool normalShown = false, insertShown = false;
  qvtest::DriveOptions options;
  options.adapter = c.adapter;
  auto run = qvtest::Drive(
      [&] {
        ui::DetectDisplay();
        // Must be set before SetScreenLines, which reads it to choose between 25 and the extended
        // lines.
        ui::screenState.UseExtendedLines = c.extended;
        ui::SetScreenLines();
        lines = ui::screenState.ScreenLines;
        ui::NormalCursor();
        normal = pc::Cursor();
        normalShown = pc::CursorShown();
        ui::InsertCursor();
        insert = pc::Cursor();
        insertShown = pc::CursorShown();
      },
      "settle\n", options);
  EXPECT_EQ(lines, c.lines) << run;
  EXPECT_EQ(normal.startLine, c.normalStart);
  EXPECT_EQ(normal.endLine, c.normalEnd);
  EXPECT_EQ(insert.startLine, c.insertStart);
  EXPECT_EQ(insert.endLine, c.insertEnd);
  EXPECT_TRUE(normalShown);
  EXPECT_TRUE(insertShown);
}

// In 50 lines a VGA cell has eight scan lines, 0 to 7, so 12-13 becomes 6-7 and 7-13 becomes 4-7.
// EgaMono and Cga ask for extended lines but stay at 25.
INSTANTIATE_TEST_SUITE_P(
    Modes, CursorShapeTest,
    ::testing::Values(ShapeCase{"Vga25", pc::Adapter::kVgaColor, false, 25, 12, 13, 7, 13},
                      ShapeCase{"Vga50", pc::Adapter::kVgaColor, true, 50, 6, 7, 4, 7},
                      ShapeCase{"Ega25", pc::Adapter::kEgaColor, false, 25, 6, 7, 4, 7},
                      ShapeCase{"Ega43", pc::Adapter::kEgaColor, true, 43, 6, 7, 4, 7},
                      ShapeCase{"EgaMono", pc::Adapter::kEgaMono, true, 25, 12, 13, 7, 13},
                      ShapeCase{"Mda", pc::Adapter::kMda, false, 25, 12, 13, 7, 13},
                      ShapeCase{"Cga", pc::Adapter::kCga, true, 25, 6, 7, 4, 7}),
    qvtest::kByName);

}  // namespace
