// The game clock: counting down and up, its ends, the buzzer, the hidden
// leading minute zero and the keys that act while it runs.
#include "tests/app/scoreboard_harness.h"

namespace {

using namespace scoreboard_test;

// Samples the board once a tick, n times.
std::string EachTick(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "wait 0.0549254\nlook\n";
  return s;
}

struct Seen {
  std::string clock;
  bool running;
  int samples;
};

// Successive distinct (clock, running) states of the shots.
std::vector<Seen> States(const std::vector<Shot>& shots) {
  std::vector<Seen> seen;
  for (const Shot& s : shots) {
    std::string c = ClockText(s);
    bool run = Running(s);
    if (!seen.empty() && seen.back().clock == c && seen.back().running == run) {
      ++seen.back().samples;
    } else {
      seen.push_back({c, run, 1});
    }
  }
  return seen;
}

std::vector<std::string> Clocks(const std::vector<Seen>& seen) {
  std::vector<std::string> v;
  for (const Seen& s : seen) v.push_back(s.clock + (s.running ? " run" : " stop"));
  return v;
}

TEST(ScoreboardClockTest, CountDownWithTenthsTakesExactlyTenSteps) {
  BoardSetup setup;
  setup.optionBits = kBitSound | kBitTenths | kBitCountDown;
  Result r = RunBoard(
      "wait 1\n" + SetClockKeys(0, 0, 0, 1) + "key +\nsettle\nlook\n" + EachTick(30) + "sounds\n",
      setup);
  ASSERT_EQ(r.shots.size(), 31u) << r;
  std::vector<std::string> want = {" 0:01.0 run"};
  for (int t = 9; t >= 1; --t) want.push_back(" 0:00." + std::to_string(t) + " run");
  want.push_back("00:00.0 stop");  // the leading zero shows again
  std::vector<Seen> seen = States(r.shots);
  EXPECT_EQ(Clocks(seen), want);
  ASSERT_EQ(r.sounds.size(), 1u);
  EXPECT_TRUE(AllBuzzerSweeps(r.sounds[0]));
}

TEST(ScoreboardClockTest, CountDownWithoutTenthsStopsOneStepAfterZero) {
  BoardSetup setup;
  setup.optionBits = kBitSound | kBitCountDown;
  Result r = RunBoard(
      "wait 1\n" + SetClockKeys(0, 0, 0, 1) + "key +\nsettle\nlook\n" + EachTick(30) + "sounds\n",
      setup);
  ASSERT_EQ(r.shots.size(), 31u) << r;
  std::vector<Seen> seen = States(r.shots);
  ASSERT_EQ(Clocks(seen), (std::vector<std::string>{" 0:01 run", " 0:00 run", "00:00 stop"}));
  // A full second at 00:01 (ten steps of 1.8 ticks), then one step at 00:00.
  EXPECT_GE(seen[0].samples, 17);
  EXPECT_LE(seen[0].samples, 19);
  EXPECT_GE(seen[1].samples, 1);
  EXPECT_LE(seen[1].samples, 2);
  ASSERT_EQ(r.sounds.size(), 1u);
  EXPECT_TRUE(AllBuzzerSweeps(r.sounds[0]));
}

TEST(ScoreboardClockTest, CountUpStopsAt99599) {
  Result r = RunBoard("wait 1\n" + SetClockKeys(9, 9, 5, 9) + "look\nkey +\nsettle\n" +
                      EachTick(25) + "wait 3\nlook\nsounds\n");
  ASSERT_EQ(r.shots.size(), 27u) << r;
  EXPECT_EQ(ClockText(r.shots[0]), "99:59.0");
  std::vector<std::string> want;
  for (int t = 1; t <= 8; ++t) want.push_back("99:59." + std::to_string(t) + " run");
  want.push_back("99:59.9 stop");
  std::vector<Shot> running(r.shots.begin() + 1, r.shots.end());
  std::vector<Seen> seen = States(running);
  // The first sample may come before or after the first step.
  if (!seen.empty() && seen[0].clock == "99:59.0") seen.erase(seen.begin());
  EXPECT_EQ(Clocks(seen), want);
  ASSERT_EQ(r.sounds.size(), 1u);
  EXPECT_TRUE(AllBuzzerSweeps(r.sounds[0]));
}

TEST(ScoreboardClockTest, CountUpAt99599WithoutTenthsStopsAtOnce) {
  BoardSetup setup;
  setup.optionBits = kBitSound;
  Result r = RunBoard(
      "wait 1\n" + SetClockKeys(9, 9, 5, 9) + "sounds\nkey +\nwait 0.2\nlook\nsounds\n", setup);
  ASSERT_EQ(r.shots.size(), 1u) << r;
  EXPECT_EQ(ClockText(r.shots[0]), "99:59");
  EXPECT_FALSE(Running(r.shots[0]));
  ASSERT_EQ(r.sounds.size(), 2u);
  EXPECT_TRUE(AllBuzzerSweeps(r.sounds[1]));
}

TEST(ScoreboardClockTest, FullCountUpKeepsTimeAndStopsAtTheTop) {
  // Ten minutes in, the minute tens appear; after 100 minutes the clock
  // stands at 99:59.9 and never passes it.
  Result r = RunBoard("wait 1\nkey +\nwait 599.5\nlook\nwait 1\nlook\nwait 5400\nlook\n");
  ASSERT_EQ(r.shots.size(), 3u) << r;
  EXPECT_EQ(ClockText(r.shots[0]).substr(0, 5), " 9:59");
  EXPECT_TRUE(Running(r.shots[0]));
  EXPECT_EQ(ClockText(r.shots[1]).substr(0, 5), "10:00");
  EXPECT_EQ(ClockText(r.shots[2]), "99:59.9");
  EXPECT_FALSE(Running(r.shots[2]));
}

TEST(ScoreboardClockTest, LeadingMinuteZeroHiddenUntilReset) {
  // Stopped with "-" away from zero the zero stays hidden; Ctrl-C shows it.
  Result r = RunBoard(
      "wait 1\nkey +\nsettle\nlook\nwait 2.5\nkey -\nwait 0.2\nlook\nsounds\n"
      "key Ctrl-C\nsettle\nlook\n");
  ASSERT_EQ(r.shots.size(), 3u) << r;
  EXPECT_EQ(ClockText(r.shots[0]), " 0:00.0");
  EXPECT_TRUE(Running(r.shots[0]));
  EXPECT_EQ(ClockText(r.shots[1]).substr(0, 5), " 0:02");
  EXPECT_FALSE(Running(r.shots[1]));
  EXPECT_EQ(r.shots[1].At(1, 25, 17), "F1=Help          ");
  EXPECT_EQ(r.shots[1].At(69, 25, 11), " Alt-X=Quit");
  ASSERT_EQ(r.sounds.size(), 1u);
  EXPECT_TRUE(r.sounds[0].empty());
  EXPECT_EQ(ClockText(r.shots[2]), "00:00.0");
}

TEST(ScoreboardClockTest, DigitsSurviveStopAndStart) {
  Result r = RunBoard(
      "wait 1\nkey +\nwait 1.5\nkey -\nwait 0.2\nlook\nkey +\nwait 1\nkey -\n"
      "wait 0.2\nlook\n");
  ASSERT_EQ(r.shots.size(), 2u) << r;
  EXPECT_EQ(ClockText(r.shots[0]).substr(0, 6), " 0:01.");
  EXPECT_EQ(ClockText(r.shots[1]).substr(0, 6), " 0:02.");
}

TEST(ScoreboardClockTest, OnlyStopPeriodAndShiftActWhileRunning) {
  Result r = RunBoard(
      "wait 1\nsounds\nkey +\nwait 0.3\nkey B\nwait 0.3\nkey p\nwait 0.3\n"
      "key Ctrl-R\nwait 0.3\nkey Ctrl-H\nwait 0.3\nhold lshift\nwait 0.5\n"
      "release lshift\nwait 0.3\nlook\nsounds\n");
  ASSERT_EQ(r.shots.size(), 1u) << r;
  const Shot& s = r.shots[0];
  EXPECT_TRUE(Running(s));
  EXPECT_EQ(PeriodMarks(s), (std::vector<int>{24, 34}));
  EXPECT_EQ(HomeText(s), " 04");  // at the press, then 3 of 9 ticks
  EXPECT_EQ(ClockText(s).substr(0, 5), " 0:02");
  ASSERT_EQ(r.sounds.size(), 2u);
  EXPECT_TRUE(r.sounds[1].empty());
}

TEST(ScoreboardClockTest, BuzzerStartedAtSecond50EndsAtSecond10) {
  BoardSetup setup;
  setup.start = {12, 0, 49, 0};
  Result r = RunBoard("wait 1\nkey B\nwait 30\nsounds\nkey P\nsettle\nlook\n", setup);
  ASSERT_EQ(r.sounds.size(), 1u) << r;
  EXPECT_TRUE(AllBuzzerSweeps(r.sounds[0]));
  // Started just after 12:00:50.00, over at 12:01:10.00 (one sweep is 8 ms).
  EXPECT_GT(TotalMs(r.sounds[0]), 19900);
  EXPECT_LE(TotalMs(r.sounds[0]), 20008);
  ASSERT_EQ(r.shots.size(), 1u);
  EXPECT_EQ(PeriodMarks(r.shots[0]), (std::vector<int>{24, 34}));
}

TEST(ScoreboardClockTest, KeyEndsTheBuzzerAndThenActs) {
  // P ends the buzzer and advances the period; B ends it and starts it again.
  Result r = RunBoard(
      "wait 1\nkey B\nwait 0.5\nkey P\nsettle\nlook\nsounds\n"
      "key B\nwait 0.5\nkey B\nwait 0.5\nkey x\nsettle\nsounds\n");
  ASSERT_EQ(r.shots.size(), 1u) << r;
  EXPECT_EQ(PeriodMarks(r.shots[0]), (std::vector<int>{24, 34}));
  ASSERT_EQ(r.sounds.size(), 2u);
  EXPECT_TRUE(AllBuzzerSweeps(r.sounds[0]));
  EXPECT_NEAR(TotalMs(r.sounds[0]), 500, 8);
  EXPECT_TRUE(AllBuzzerSweeps(r.sounds[1]));
  EXPECT_NEAR(TotalMs(r.sounds[1]), 1000, 16);
}

TEST(ScoreboardClockTest, StopBeforeTheFirstTickSoundsTheBuzzer) {
  // "-" queued with "+": the clock stops before it moves, still at zero,
  // wherever in a tick the keys come.
  for (const char* wait : {"1", "1.02", "1.04", "1.06", "1.08", "1.1"}) {
    Result r = RunBoard(std::string("wait ") + wait +
                        "\nsounds\nkey + -\nwait 0.3\nkey x\nsettle\nlook\nsounds\n");
    ASSERT_EQ(r.shots.size(), 1u) << r;
    EXPECT_EQ(ClockText(r.shots[0]), " 0:00.0") << wait;
    EXPECT_FALSE(Running(r.shots[0])) << wait;
    ASSERT_EQ(r.sounds.size(), 2u);
    EXPECT_TRUE(AllBuzzerSweeps(r.sounds[1])) << wait;
  }
}

TEST(ScoreboardClockTest, StopKeyActsBeforeTheNextKey) {
  // "-" and, a settle later, F2: the clock stops, then the setting starts.
  Result r = RunBoard("wait 1\nkey +\nwait 1.5\nkey -\nsettle\nkey F2\nsettle\nlook\n");
  ASSERT_EQ(r.shots.size(), 1u) << r;
  EXPECT_EQ(r.shots[0].At(1, 25, 17), "F1=Help Set Clock");
  EXPECT_EQ(ClockText(r.shots[0]).substr(0, 5), " 0:01");
}

TEST(ScoreboardClockTest, StopKeyInABurstIsNotLost) {
  // "-" with the next key in the same burst (a fast typist, a terminal that
  // sends keys together): the clock stops, then the next key acts.
  struct Case {
    const char* keys;
    std::vector<int> marks;
  };
  for (const Case& c : {Case{"- p", {24, 34}}, Case{"- x", {24}}, Case{"- -", {24}}}) {
    Result r = RunBoard(std::string("wait 1\nkey +\nwait 1.5\nkey ") + c.keys + "\nwait 1\nlook\n");
    ASSERT_EQ(r.shots.size(), 1u) << r;
    EXPECT_FALSE(Running(r.shots[0])) << c.keys;
    EXPECT_EQ(ClockText(r.shots[0]).substr(0, 5), " 0:01") << c.keys;
    EXPECT_EQ(PeriodMarks(r.shots[0]), c.marks) << c.keys;
  }
}

// The stopped board waits for input alone once nothing on it depends on
// time: what it shows and sounds is what it did when it woke at every tick.
// Points with their lockouts, long waits with the clock stopped, the clock
// and the buzzer after them, and a stop second of the buzzer that depends
// on the time of day.
TEST(ScoreboardClockTest, AStoppedBoardSleepsWithoutChangingWhatItShows) {
  const std::string script =
      "wait 1\nhold lshift\nwait 0.4\nrelease lshift\nwait 0.02\nlook\n"
      "wait 1800\nlook\nsounds\n"
      "hold rshift\nwait 0.1\nrelease rshift\nhold ctrl lshift\nwait 0.3\nrelease ctrl\n"
      "wait 0.2\nrelease lshift\nwait 700.3\nlook\n"
      "key +\nwait 2.05\nkey -\nsettle\nlook\nwait 3600\n"
      "key B\nwait 2.5\nkey x\nsettle\nsounds\nlook\nwait 45\nkey Ctrl-R\nwait 86400\nlook\n";
  BoardSetup setup;
  Result asleep = RunBoard(script, setup);
  setup.timelessWaits = false;
  Result ticking = RunBoard(script, setup);
  ASSERT_EQ(asleep.shots.size(), 6u) << asleep;
  EXPECT_EQ(asleep.out, ticking.out);
  EXPECT_EQ(HomeText(asleep.shots[1]), " 03") << asleep;
  EXPECT_EQ(VisitorText(asleep.shots[2]), " 01") << asleep;
  EXPECT_EQ(ClockText(asleep.shots[3]), " 0:02.0") << asleep;
  ASSERT_EQ(asleep.sounds.size(), 2u) << asleep;
  EXPECT_TRUE(AllBuzzerSweeps(asleep.sounds[1])) << asleep;
  EXPECT_EQ(ClockText(asleep.shots[5]), "00:00.0") << asleep;
}

}  // namespace
