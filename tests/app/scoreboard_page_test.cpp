// The scoreboard page: layout, digit patterns, attributes, line modes.
#include "tests/app/scoreboard_harness.h"
#include "tests/support/case_name.h"

namespace {

using namespace scoreboard_test;

TEST(ScoreboardPageTest, EntryDrawsTheWholePage) {
  Result r = RunBoard("wait 1\nlook\n");
  ASSERT_EQ(r.shots.size(), 1u) << r;
  const Shot& s = r.shots[0];
  ASSERT_EQ(s.Rows(), 25);
  EXPECT_EQ(s.At(2, 5, 5), "LIONS");
  EXPECT_EQ(s.At(42, 5, 6), "TIGERS");
  EXPECT_EQ(HomeText(s), " 00");
  EXPECT_EQ(VisitorText(s), " 00");
  EXPECT_EQ(ClockText(s), "00:00.0");
  EXPECT_EQ(s.At(1, 25, 18), "F1=Help           ");
  EXPECT_EQ(s.At(69, 25, 11), " Alt-X=Quit");
  EXPECT_EQ(PeriodMarks(s), std::vector<int>{24});
  // Divider on rows 1-6 of column 40, rules on rows 6 and 24.
  for (int y = 1; y <= 6; ++y) EXPECT_EQ(s.Char(40, y), U'\u2588') << y;
  for (int x : {1, 39, 41, 80}) {
    EXPECT_EQ(s.Char(x, 6), U'\u2584') << x;
    EXPECT_EQ(s.Char(x, 24), U'\u2584') << x;
  }
  EXPECT_EQ(s.Char(40, 24), U'\u2584');
  // Colon: two full blocks at columns 39-40 of rows 13 and 17.
  for (int y : {13, 17}) {
    EXPECT_EQ(s.Char(39, y), U'\u2588');
    EXPECT_EQ(s.Char(40, y), U'\u2588');
    EXPECT_EQ(s.Attr(39, y), 0x0F);
  }
  // Color scoreboard set: home light green, visitor light red, clock and
  // names bright white, rules and status light grey, period mark yellow,
  // off cells black on black.
  EXPECT_EQ(s.Attr(30 + 2, 1), 0x0A);
  EXPECT_EQ(s.Attr(70 + 2, 1), 0x0C);
  EXPECT_EQ(s.Attr(30 + 4, 2), 0x00);
  EXPECT_EQ(s.Attr(7, 8), 0x0F);
  EXPECT_EQ(s.Attr(11, 11), 0x00);
  EXPECT_EQ(s.Attr(2, 5), 0x0F);
  EXPECT_EQ(s.Attr(1, 6), 0x07);
  EXPECT_EQ(s.Attr(1, 25), 0x07);
  EXPECT_EQ(s.Attr(24, 25), 0x0E);
  EXPECT_EQ(s.Attr(76, 22), 0x0F);
}

TEST(ScoreboardPageTest, EveryClockDigitPattern) {
  // The seconds units stepped through 0..9 with F2 and Up, and back to 0.
  std::string script = "wait 1\nkey F2\nsettle\nlook\n";
  for (int i = 1; i <= 10; ++i) script += "key Up\nsettle\nlook\n";
  Result r = RunBoard(script);
  ASSERT_EQ(r.shots.size(), 11u) << r;
  for (int i = 0; i <= 10; ++i) {
    const Shot& s = r.shots[static_cast<std::size_t>(i)];
    EXPECT_EQ(DecodePlace(s, 57, true), '0' + i % 10) << i;
    // The place being set is light grey, the others stay bright white.
    EXPECT_EQ(s.Attr(57 + 12, 8), 0x07) << i;
    EXPECT_EQ(s.Attr(41 + 12, 8), 0x0F) << i;
  }
}

TEST(ScoreboardPageTest, ScoreSizeDigitsOneTickApart) {
  // Sensitivity 1 scores at the press and then at every tick while the left
  // shift key is held: samples one tick apart show 01 to 12, every units
  // digit once.
  BoardSetup setup;
  setup.sensitivity = 1;
  std::string script = "wait 1\nhold lshift\nwait 0.01\nlook\n";
  for (int k = 2; k <= 12; ++k) script += "wait 0.0549254\nlook\n";
  Result r = RunBoard(script, setup);
  ASSERT_EQ(r.shots.size(), 12u) << r;
  for (int k = 1; k <= 12; ++k) {
    std::string want = k < 10 ? " 0" : " ";
    want += std::to_string(k);
    EXPECT_EQ(HomeText(r.shots[static_cast<std::size_t>(k - 1)]), want);
  }
  EXPECT_EQ(VisitorText(r.shots.back()), " 00");
}

TEST(ScoreboardPageTest, DigitsDrawnAfterANoticeKeepBlackOffCells) {
  // The buzzer-sound notice leaves its blue-backed attribute behind; the
  // next point must not take it for its off cells.
  Result r =
      RunBoard("wait 1\nkey S\nwait 1.5\nhold lshift\nwait 0.06\nrelease lshift\nsettle\nlook\n");
  ASSERT_EQ(r.shots.size(), 1u) << r;
  EXPECT_EQ(HomeText(r.shots[0]), " 01");
  for (int base : {14, 22, 30}) {
    for (int x = base + 2; x <= base + 7; ++x) {
      for (int y = 1; y <= 5; ++y) {
        Byte a = r.shots[0].Attr(x, y);
        EXPECT_TRUE(a == 0x00 || a == 0x0A) << x << "," << y << " " << int{a};
      }
    }
  }
}

TEST(ScoreboardPageTest, TenthsOffWritesNothingAtTheTenthsColumn) {
  BoardSetup setup;
  setup.optionBits = kBitSound;
  Result r = RunBoard("wait 1\nlook\n", setup);
  ASSERT_EQ(r.shots.size(), 1u) << r;
  EXPECT_EQ(ClockText(r.shots[0]), "00:00");
  EXPECT_EQ(r.shots[0].At(76, 22, 2), "  ");
}

TEST(ScoreboardPageTest, PeriodMarksAccumulateAndWrap) {
  std::string script = "wait 1\nlook\n";
  for (int i = 0; i < 4; ++i) script += "key P\nsettle\nlook\n";
  Result r = RunBoard(script);
  ASSERT_EQ(r.shots.size(), 5u) << r;
  using V = std::vector<int>;
  EXPECT_EQ(PeriodMarks(r.shots[0]), (V{24}));
  EXPECT_EQ(PeriodMarks(r.shots[1]), (V{24, 34}));
  EXPECT_EQ(PeriodMarks(r.shots[3]), (V{24, 34, 44, 54}));
  EXPECT_EQ(PeriodMarks(r.shots[4]), (V{24}));
  EXPECT_EQ(r.shots[4].At(27, 25, 40), std::string(40, ' '));
  EXPECT_EQ(r.shots[4].At(69, 25, 11), " Alt-X=Quit");
}

struct LinesCase {
  pc::Adapter adapter;
  int rows;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.rows << " rows"; }

class ScoreboardLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ScoreboardLinesTest, StatusOnLastRowRuleOnRow24) {
  BoardSetup setup;
  setup.optionBits = kBitSound | kBitTenths | kBitExtendedLines;
  setup.adapter = GetParam().adapter;
  Result r = RunBoard("wait 1\nkey P\nsettle\nlook\n", setup);
  ASSERT_EQ(r.shots.size(), 1u) << r;
  const Shot& s = r.shots[0];
  int last = GetParam().rows;
  ASSERT_EQ(s.Rows(), last);
  EXPECT_EQ(s.At(1, last, 7), "F1=Help");
  EXPECT_EQ(s.At(69, last, 11), " Alt-X=Quit");
  EXPECT_EQ(PeriodMarks(s), (std::vector<int>{24, 34}));
  EXPECT_EQ(s.Char(1, 24), U'\u2584');
  for (int y = 25; y < last; ++y) EXPECT_EQ(s.At(1, y, 80), std::string(80, ' ')) << y;
  EXPECT_EQ(ClockText(s), "00:00.0");
}

INSTANTIATE_TEST_SUITE_P(Modes, ScoreboardLinesTest,
                         ::testing::Values(LinesCase{pc::Adapter::kVgaColor, 50},
                                           LinesCase{pc::Adapter::kEgaColor, 43},
                                           LinesCase{pc::Adapter::kCga, 25}),
                         qvtest::NamedBy([](const LinesCase& c) {
                           return qvtest::AdapterName(c.adapter) + std::to_string(c.rows);
                         }));

TEST(ScoreboardPageTest, MonochromeScoresAreBrightWhite) {
  BoardSetup setup;
  setup.adapter = pc::Adapter::kMda;
  Result r = RunBoard("wait 1\nhold rshift\nwait 0.06\nrelease rshift\nsettle\nlook\n", setup);
  ASSERT_EQ(r.shots.size(), 1u) << r;
  const Shot& s = r.shots[0];
  EXPECT_EQ(HomeText(s), " 00");
  EXPECT_EQ(VisitorText(s), " 01");
  // Units on-cells of both scores, and the hundreds left blank.
  EXPECT_EQ(s.Attr(30 + 2, 1), 0x0F);
  EXPECT_EQ(s.Attr(70 + 6, 1), 0x0F);
  EXPECT_EQ(s.Attr(14 + 2, 1), 0x00);
  EXPECT_EQ(s.Attr(7, 8), 0x0F);
  EXPECT_EQ(s.Attr(1, 25), 0x07);
}

}  // namespace
