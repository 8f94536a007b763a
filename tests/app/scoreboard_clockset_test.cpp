// Setting the clock with F2 and the two help screens.
#include "tests/app/scoreboard_harness.h"
#include "tests/support/case_name.h"

namespace {

using namespace scoreboard_test;

// Pads with spaces, and cuts when the text is longer than the width. Comparing a padded text with
// a full-width At() also proves that the rest of that help row is blank.
std::string Padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// Each key gets its own settle. An empty list gives an empty string.
std::string Keys(const std::vector<std::string>& keys) {
  std::string s;
  for (const std::string& k : keys) s += "key " + k + "\nsettle\n";
  return s;
}

// The clock is in ClockText form, so a blanked tens-of-minutes place is a leading space.
struct SetCase {
  std::vector<std::string> keys;  // after F2, before Esc
  const char* clock;              // after Esc
};

// The keys with repeats counted: "Left, Up x5".
void PrintTo(const SetCase& c, std::ostream* os) {
  // No step in the loop header: i moves on by the length of each run.
  for (std::size_t i = 0; i < c.keys.size();) {
    std::size_t n = 1;
    while (i + n < c.keys.size() && c.keys[i + n] == c.keys[i]) ++n;
    *os << (i == 0 ? "" : ", ") << c.keys[i];
    if (n > 1) *os << " x" << n;
    i += n;
  }
}

class ScoreboardSetClockTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(ScoreboardSetClockTest, ArrowsWrapWithinEachPlace) {
  Result r =
      RunBoard("wait 1\nkey F2\nsettle\n" + Keys(GetParam().keys) + "key Esc\nsettle\nlook\n");
  // Stops the test here, since indexing shots[0] without a shot would be undefined.
  ASSERT_EQ(r.shots.size(), 1u) << r;
  EXPECT_EQ(ClockText(r.shots[0]), GetParam().clock);
}

const std::vector<std::string> kUp6 = {"Up", "Up", "Up", "Up", "Up", "Up"};

// Setting starts at 00:00 on the seconds units. Tens of seconds wrap at 5, so six Ups return to 0
// and one Down gives 5; the other places wrap at 9. Moving does not wrap: three Lefts reach the
// tens of minutes and two more stay there, so Up gives 10:00. The last case shows that Home, x,
// Enter and F4 change neither the digit nor the place.
INSTANTIATE_TEST_SUITE_P(
    Places, ScoreboardSetClockTest,
    ::testing::Values(SetCase{{"Down"}, " 0:09.0"},
                      SetCase{{"Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up"},
                              " 0:00.0"},
                      SetCase{{"Left", "Up", "Up", "Up", "Up", "Up"}, " 0:50.0"},
                      SetCase{{"Left", "Up", "Up", "Up", "Up", "Up", "Up"}, " 0:00.0"},
                      SetCase{{"Left", "Down"}, " 0:50.0"},
                      SetCase{{"Left", "Left", "Down"}, " 9:00.0"},
                      SetCase{{"Left", "Left", "Left", "Down"}, "90:00.0"},
                      SetCase{{"Left", "Left", "Left", "Left", "Left", "Up"}, "10:00.0"},
                      SetCase{{"Right", "Right", "Up"}, " 0:01.0"},
                      SetCase{{"Left", "Up", "Right", "Right", "Up", "Up"}, " 0:12.0"},
                      SetCase{{"Up", "Home", "x", "Enter", "F4"}, " 0:01.0"}),
    qvtest::NamedBy([](const SetCase& c) {
      std::string name;
      for (const auto& k : c.keys) name += k + " ";
      return name;
    }));

// The looks come after F2, after two Lefts, after four Lefts (the fourth stays on the leftmost
// place) and after Esc.
TEST(ScoreboardSetClockTest, HighlightFollowsTheCurrentPlaceAndStatusLine) {
  Result r = RunBoard(
      "wait 1\nkey F2\nsettle\nlook\nkey Left\nsettle\nkey Left\nsettle\nlook\n"
      "key Left\nsettle\nkey Left\nsettle\nlook\nkey Esc\nsettle\nlook\n");
  ASSERT_EQ(r.shots.size(), 4u) << r;
  // On-cell of each place's top-right cell: 07 for the current one.
  auto attrs = [](const Shot& s) {
    // Bases are the columns ClockText decodes. Cells are 4 wide and start at base + 4, so the
    // third begins at base + 12; it is lit in a 0, which makes its color readable.
    std::vector<int> v;
    for (int base : {3, 19, 41, 57}) v.push_back(s.Attr(base + 12, 8));
    return v;
  };
  using V = std::vector<int>;
  EXPECT_EQ(attrs(r.shots[0]), (V{0x0F, 0x0F, 0x0F, 0x07}));
  EXPECT_EQ(attrs(r.shots[1]), (V{0x0F, 0x07, 0x0F, 0x0F}));
  EXPECT_EQ(attrs(r.shots[2]), (V{0x07, 0x0F, 0x0F, 0x0F}));
  EXPECT_EQ(attrs(r.shots[3]), (V{0x00, 0x0F, 0x0F, 0x0F}));  // 0 tens hidden
  EXPECT_EQ(r.shots[0].At(1, 25, 17), "F1=Help Set Clock");
  EXPECT_EQ(r.shots[0].At(69, 25, 11), std::string(11, ' '));
  // One column more than "F1=Help Set Clock" takes, so any leftover of it would show.
  EXPECT_EQ(r.shots[3].At(1, 25, 18), "F1=Help           ");
  EXPECT_EQ(r.shots[3].At(69, 25, 11), " Alt-X=Quit");
  EXPECT_EQ(PeriodMarks(r.shots[3]), std::vector<int>{24});
}

TEST(ScoreboardHelpTest, KeyHelpStaysUntilEsc) {
  Result r = RunBoard(
      "wait 1\nlook\nkey F1\nsettle\nkey x\nsettle\nkey Enter\nsettle\nlook\n"
      "key Esc\nsettle\nlook\n");
  ASSERT_EQ(r.shots.size(), 3u) << r;
  const Shot& help = r.shots[1];
  EXPECT_EQ(help.At(30, 3, 4), "Help");
  EXPECT_EQ(help.At(30, 5, 46), Padded("F1         : This screen", 46));
  EXPECT_EQ(help.At(30, 8, 46), "B          : Buzzer - any key will stop buzzer");
  EXPECT_EQ(help.At(30, 20, 28), "Alt-X      : QUIT Scoreboard");
  EXPECT_EQ(help.At(30, 22, 8), "Esc=Exit");
  EXPECT_EQ(help.Char(27, 2), U'\u2554');  // double frame
  EXPECT_EQ(help.Char(27, 4), U'\u255F');  // single divider
  EXPECT_EQ(help.Attr(30, 5), 0x1F);
  // Esc puts back the board exactly.
  EXPECT_EQ(r.shots[2].text, r.shots[0].text);
  // Text alone would miss colors left behind by the help window.
  EXPECT_EQ(r.shots[2].attrs, r.shots[0].attrs);
}

// The first Esc closes just the help, and the second ends the setting.
TEST(ScoreboardHelpTest, SetTimeHelpReturnsToClockSetting) {
  Result r = RunBoard(
      "wait 1\nkey F2\nsettle\nkey F1\nsettle\nkey Up\nsettle\nlook\nkey Esc\n"
      "settle\nkey Up\nsettle\nlook\nkey Esc\nsettle\nlook\n");
  ASSERT_EQ(r.shots.size(), 3u) << r;
  const Shot& help = r.shots[0];
  EXPECT_EQ(help.At(36, 3, 13), "Set Time Help");
  EXPECT_EQ(help.At(36, 5, 40), Padded("F1         : This screen", 40));
  EXPECT_EQ(help.At(36, 10, 39), "Left Arrow : Move one digit to the left");
  EXPECT_EQ(help.At(36, 12, 8), "Esc=Exit");
  // Up inside the help did nothing; the one after it set the units to 1.
  EXPECT_EQ(r.shots[1].At(1, 25, 17), "F1=Help Set Clock");
  // A zero in the tens of minutes is drawn while setting and blanked after Esc.
  EXPECT_EQ(ClockText(r.shots[1]), "00:01.0");
  EXPECT_EQ(ClockText(r.shots[2]), " 0:01.0");
}

}  // namespace
