// Scoring with the shift keys, the reset keys, the score limit, notices
// and leaving the scoreboard.
#include "tests/app/scoreboard_harness.h"
#include "tests/support/case_name.h"

namespace {

using namespace scoreboard_test;

// The program starts on a tick; "wait 1" puts the script 0.21 of a tick
// past tick 18, so a key held for one second scores at once and then sees
// ticks 19 to 36.
constexpr const char* kHoldOneSecond = "wait 1\nhold %s\nwait 1\nrelease %s\nsettle\nlook\n";

std::string HoldScript(const std::string& keys, const std::string& toggles = "") {
  std::string s = toggles.empty() ? "" : "toggle " + toggles + "\n";
  char buf[256];
  std::snprintf(buf, sizeof buf, kHoldOneSecond, keys.c_str(), keys.c_str());
  return s + buf;
}

struct SensitivityCase {
  Byte sensitivity;
  const char* home;
};

void PrintTo(const SensitivityCase& c, std::ostream* os) {
  *os << "sensitivity " << int{c.sensitivity};
}

class ScoreboardSensitivityTest : public ::testing::TestWithParam<SensitivityCase> {};

TEST_P(ScoreboardSensitivityTest, LeftShiftHeldOneSecond) {
  BoardSetup setup;
  setup.sensitivity = GetParam().sensitivity;
  Result r = RunBoard(HoldScript("lshift"), setup);
  ASSERT_EQ(r.shots.size(), 1u) << r;
  EXPECT_EQ(HomeText(r.shots[0]), GetParam().home);
  EXPECT_EQ(VisitorText(r.shots[0]), " 00");
}

// A point at the press, then one each `sensitivity` ticks of the 18.
INSTANTIATE_TEST_SUITE_P(Lockout, ScoreboardSensitivityTest,
                         ::testing::Values(SensitivityCase{1, " 19"}, SensitivityCase{3, " 07"},
                                           SensitivityCase{10, " 02"}),
                         qvtest::NamedBy([](const SensitivityCase& c) {
                           return "Sensitivity" + std::to_string(c.sensitivity);
                         }));

struct ShiftCase {
  const char* held;
  const char* toggled;
  const char* home;
  const char* visitor;
};

void PrintTo(const ShiftCase& c, std::ostream* os) {
  *os << c.held;
  if (*c.toggled != '\0') *os << " with " << c.toggled;
}

class ScoreboardShiftTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ScoreboardShiftTest, OnlyTheFourCombinationsScore) {
  const ShiftCase& c = GetParam();
  Result r = RunBoard(HoldScript(c.held, c.toggled));
  ASSERT_EQ(r.shots.size(), 1u) << r;
  EXPECT_EQ(HomeText(r.shots[0]), c.home) << c.held;
  EXPECT_EQ(VisitorText(r.shots[0]), c.visitor) << c.held;
}

INSTANTIATE_TEST_SUITE_P(
    Combinations, ScoreboardShiftTest,
    ::testing::Values(ShiftCase{"lshift", "", " 07", " 00"}, ShiftCase{"rshift", "", " 00", " 07"},
                      ShiftCase{"lshift", "capslock numlock scrolllock insert", " 07", " 00"},
                      ShiftCase{"lshift rshift", "", " 00", " 00"},
                      ShiftCase{"alt lshift", "", " 00", " 00"},
                      ShiftCase{"alt rshift", "", " 00", " 00"},
                      ShiftCase{"ctrl lshift rshift", "", " 00", " 00"},
                      ShiftCase{"ctrl lshift", "", " 00", " 00"},
                      ShiftCase{"ctrl rshift", "", " 00", " 00"}),
    qvtest::NamedBy([](const ShiftCase& c) { return std::string(c.held) + " " + c.toggled; }));

TEST(ScoreboardScoringTest, AShortTapScoresOnceInEveryTickPhase) {
  // A press wakes the idle scoreboard at once: a 5 ms tap scores one point
  // wherever it falls between two ticks.
  constexpr int kPhases = 11;
  constexpr double kStepSeconds = 0.005;
  for (int phase = 0; phase < kPhases; ++phase) {
    char buf[128];
    std::snprintf(buf, sizeof buf,
                  "wait %.6f\nhold lshift\nwait 0.005\nrelease lshift\nsettle\nlook\n",
                  18 * kTick + 0.0005 + phase * kStepSeconds);
    Result r = RunBoard(buf);
    ASSERT_EQ(r.shots.size(), 1u) << r;
    EXPECT_EQ(HomeText(r.shots[0]), " 01") << "tap " << phase * 5 << " ms after a tick";
  }
}

TEST(ScoreboardScoringTest, CtrlShiftTakesPointsAwayAtTheSamePace) {
  // Seven visitor points by tick 36; the lockout runs out at tick 39, where
  // Ctrl-right-shift takes one, and another at tick 42.
  Result r = RunBoard(
      "wait 1\nhold rshift\nwait 1\nrelease rshift\nhold ctrl rshift\nwait 0.4\nrelease ctrl "
      "rshift\nsettle\nlook\n");
  ASSERT_EQ(r.shots.size(), 1u) << r;
  EXPECT_EQ(VisitorText(r.shots[0]), " 05");
}

TEST(ScoreboardScoringTest, ReleasingDoesNotShortenTheLockout) {
  // Sensitivity 10: a point at the press (tick 18.2); pressing again at
  // tick 23.7 must wait until tick 28.
  BoardSetup setup;
  setup.sensitivity = 10;
  Result r = RunBoard(
      "wait 1\nhold lshift\nwait 0.1\nrelease lshift\nwait 0.2\nhold lshift\nwait 0.2\nlook\n"
      "wait 0.1\nlook\n",
      setup);
  ASSERT_EQ(r.shots.size(), 2u) << r;
  EXPECT_EQ(HomeText(r.shots[0]), " 01");  // tick 27 passed
  EXPECT_EQ(HomeText(r.shots[1]), " 02");  // tick 28 passed
}

struct ResetCase {
  const char* key;
  const char* home;
  const char* visitor;
  const char* clock;
  std::vector<int> marks;
};

void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.key; }

class ScoreboardResetTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(ScoreboardResetTest, EachKeyResetsOnlyItsPart) {
  const ResetCase& c = GetParam();
  // Home 6, visitor 6, period 2, clock set to 00:30.
  std::string script =
      "wait 1\nhold lshift\nwait 0.9\nrelease lshift\nhold rshift\nwait 1\n"
      "release rshift\nkey P\nsettle\n" +
      SetClockKeys(0, 0, 3, 0) + "look\nkey " + c.key + "\nsettle\nlook\n";
  Result r = RunBoard(script);
  ASSERT_EQ(r.shots.size(), 2u) << r;
  const Shot& before = r.shots[0];
  EXPECT_EQ(HomeText(before), " 06");
  EXPECT_EQ(VisitorText(before), " 06");
  EXPECT_EQ(ClockText(before), " 0:30.0");
  const Shot& after = r.shots[1];
  EXPECT_EQ(HomeText(after), c.home) << c.key;
  EXPECT_EQ(VisitorText(after), c.visitor) << c.key;
  EXPECT_EQ(ClockText(after), c.clock) << c.key;
  EXPECT_EQ(PeriodMarks(after), c.marks) << c.key;
  EXPECT_EQ(after.At(2, 5, 5), "LIONS") << c.key;
  EXPECT_EQ(after.At(1, 25, 7), "F1=Help") << c.key;
}

INSTANTIATE_TEST_SUITE_P(Keys, ScoreboardResetTest,
                         ::testing::Values(ResetCase{"Ctrl-H", " 00", " 06", " 0:30.0", {24, 34}},
                                           ResetCase{
                                               "Backspace", " 00", " 06", " 0:30.0", {24, 34}},
                                           ResetCase{"Ctrl-V", " 06", " 00", " 0:30.0", {24, 34}},
                                           ResetCase{"Ctrl-C", " 06", " 06", "00:00.0", {24, 34}},
                                           ResetCase{"Ctrl-R", " 00", " 00", "00:00.0", {24}},
                                           ResetCase{"x", " 06", " 06", " 0:30.0", {24, 34}}),
                         qvtest::NamedBy([](const ResetCase& c) { return std::string(c.key); }));

TEST(ScoreboardScoringTest, HundredsAppearAndBlankAgain) {
  // Sensitivity 1: the press and ticks 19 to 117 give 100 points; Ctrl at
  // tick 117.4 takes one away at tick 118. Ctrl-R afterwards shows 00 with
  // a blank hundreds place.
  BoardSetup setup;
  setup.sensitivity = 1;
  Result r = RunBoard(
      "wait 1\nhold lshift\nwait 5.45\nlook\nhold ctrl\nwait 0.05\nrelease ctrl lshift\nsettle\n"
      "look\nkey Ctrl-R\nsettle\nlook\n",
      setup);
  ASSERT_EQ(r.shots.size(), 3u) << r;
  EXPECT_EQ(HomeText(r.shots[0]), "100");
  EXPECT_EQ(HomeText(r.shots[1]), " 99");
  EXPECT_EQ(HomeText(r.shots[2]), " 00");
}

TEST(ScoreboardScoringTest, ScoreStopsAt999WithARefusalBeep) {
  BoardSetup setup;
  setup.sensitivity = 1;
  Result r = RunBoard(
      "wait 1\nsounds\nhold rshift\nwait 56\nrelease rshift\nwait 0.5\nlook\nsounds\n"
      "hold ctrl rshift\nwait 0.005\nrelease ctrl rshift\nsettle\nlook\n",
      setup);
  ASSERT_EQ(r.shots.size(), 2u) << r;
  EXPECT_EQ(VisitorText(r.shots[0]), "999");
  ASSERT_EQ(r.sounds.size(), 2u);
  // The press and 1019 ticks held: the points past 999 are refused with a beep each.
  ASSERT_FALSE(r.sounds[1].empty());
  for (const Tone& t : r.sounds[1]) {
    EXPECT_EQ(t.hz, 1000);
    EXPECT_EQ(t.ms, 50);
  }
  EXPECT_EQ(VisitorText(r.shots[1]), "998");
}

TEST(ScoreboardScoringTest, SoundKeyShowsNoticesAndSilencesTheBuzzer) {
  Result r = RunBoard(
      "wait 1\nkey S\nwait 0.3\nlook\nwait 1\nlook\nkey B\nwait 0.5\nsounds\n"
      "key s\nwait 0.3\nlook\nwait 1\nkey B\nwait 0.5\nkey x\nsettle\nsounds\n");
  ASSERT_EQ(r.shots.size(), 3u) << r;
  EXPECT_NE(r.shots[0].At(1, 13, 80).find("  Buzzer Sound Off    "), std::string::npos);
  EXPECT_EQ(r.shots[0].Attr(30, 13), 0x1F);  // HelpAttr of the scoreboard set
  EXPECT_EQ(r.shots[1].At(1, 13, 80).find("Buzzer"), std::string::npos);
  EXPECT_EQ(ClockText(r.shots[1]), "00:00.0");
  EXPECT_NE(r.shots[2].At(1, 13, 80).find("Buzzer Sound On"), std::string::npos);
  ASSERT_EQ(r.sounds.size(), 2u);
  EXPECT_TRUE(r.sounds[0].empty());
  EXPECT_TRUE(AllBuzzerSweeps(r.sounds[1]));
}

TEST(ScoreboardScoringTest, EnteringAgainTurnsTheSoundOn) {
  BoardSetup setup;
  setup.entries = 2;
  Result r = RunBoard(
      "wait 1\nkey S\nwait 1.5\nkey Alt-X\nwait 1\nkey B\nwait 0.2\nkey x\nsettle\nsounds\n",
      setup);
  ASSERT_EQ(r.sounds.size(), 1u) << r;
  EXPECT_TRUE(AllBuzzerSweeps(r.sounds[0]));
}

TEST(ScoreboardScoringTest, CountDirectionNoticeAndNextRun) {
  // Counting up by the option file; F4 turns it down, so + at 00:00 stops
  // at once with the buzzer. F4 again says UP.
  Result r = RunBoard(
      "wait 1\nkey F4\nwait 0.3\nlook\nwait 1\nsounds\nkey +\nwait 0.3\nlook\nsounds\nkey x\n"
      "settle\nkey F4\nwait 0.3\nlook\n");
  ASSERT_EQ(r.shots.size(), 3u) << r;
  EXPECT_NE(r.shots[0].At(1, 13, 80).find("Clock will count DOWN"), std::string::npos);
  EXPECT_EQ(r.shots[0].Attr(30, 13), 0x07);  // StatusAttr of the scoreboard set
  EXPECT_FALSE(Running(r.shots[1]));
  EXPECT_EQ(ClockText(r.shots[1]), "00:00.0");
  ASSERT_EQ(r.sounds.size(), 2u);
  EXPECT_TRUE(AllBuzzerSweeps(r.sounds[1]));
  EXPECT_NE(r.shots[2].At(1, 13, 80).find("Clock will count UP"), std::string::npos);
}

TEST(ScoreboardScoringTest, AltXLeavesWithTheWindowClosed) {
  Result r = RunBoard("wait 1\nkey Alt-X\nsettle\nlook\n");
  EXPECT_TRUE(r.run.exited && r.run.exitCode == 0) << r;
  ASSERT_EQ(r.shots.size(), 1u);
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(r.shots[0].At(1, y, 80), std::string(80, ' ')) << y;
}

}  // namespace
