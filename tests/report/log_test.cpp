// The game log read back: every kind of line the scoreboard writes, lines
// of other kinds, damaged lines, games and their clocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/log.h"

namespace {

using report::Kind;
using report::ReadLog;
using report::Side;

// A line of the log at second s of 20:00 with the clock and text.
std::string L(int s, const std::string& clock, const std::string& text) {
  char wall[32];
  std::snprintf(wall, sizeof wall, "2027-01-04 20:%02d:%02d.000", s / 60, s % 60);
  return std::string(wall) + "  " + (clock.empty() ? "" : clock + "  ") + text + "\n";
}

struct KindCase {
  std::string text;
  Kind kind;
  Side side;
};

// Each kind of line the scoreboard has written, read as its kind.
TEST(LogTest, EveryKindOfLineReadsAsItsEvent) {
  const std::vector<KindCase> cases = {
      {"point home +1, 1-0", Kind::kPoint, Side::kHome},
      {"point visitors -1, 1-0", Kind::kPoint, Side::kVisitors},
      {"period 2", Kind::kPeriod, Side::kBoth},
      {"clock started", Kind::kClockStarted, Side::kBoth},
      {"clock stopped", Kind::kClockStopped, Side::kBoth},
      {"clock ended", Kind::kClockEnded, Side::kBoth},
      {"clock set", Kind::kClockSet, Side::kBoth},
      {"clock reset", Kind::kClockReset, Side::kBoth},
      {"clock counts up", Kind::kCountsUp, Side::kBoth},
      {"clock counts down", Kind::kCountsDown, Side::kBoth},
      {"buzzer", Kind::kBuzzer, Side::kBoth},
      {"home score reset", Kind::kScoreReset, Side::kHome},
      {"visitors score reset", Kind::kScoreReset, Side::kVisitors},
      {"reset", Kind::kReset, Side::kBoth},
  };
  for (const KindCase& c : cases) {
    const auto log = ReadLog(L(0, "00:00", "scoreboard opened") + L(1, "00:00", c.text) +
                             L(2, "00:00", "scoreboard closed"));
    ASSERT_EQ(log.games.size(), 1u) << c.text;
    ASSERT_TRUE(log.warnings.empty()) << c.text << ": " << log.warnings[0].text;
    const auto& g = log.games[0];
    ASSERT_EQ(g.events.size(), 1u) << c.text;
    EXPECT_EQ(g.events[0].kind, c.kind) << c.text;
    EXPECT_EQ(g.events[0].side, c.side) << c.text;
    EXPECT_EQ(g.events[0].line, 2) << c.text;
    EXPECT_TRUE(g.closed) << c.text;
  }
}

TEST(LogTest, TeamsOpeningAndClosingLinesMakeTheGame) {
  const auto log = ReadLog(L(0, "12:00", "scoreboard opened") +
                           L(1, "12:00", R"(teams "LI\"ONS" v "A\\B <&>")") +
                           L(70, "12:00", "point home +1, 1-0") +
                           // The closing line as the first versions wrote it, without the clock.
                           L(90, "", "scoreboard closed"));
  ASSERT_EQ(log.games.size(), 1u);
  const auto& g = log.games[0];
  EXPECT_EQ(g.homeName, "LI\"ONS");
  EXPECT_EQ(g.visitorsName, "A\\B <&>");
  EXPECT_EQ(g.start.text, "2027-01-04 20:00:00.000");
  EXPECT_EQ(g.end.text, "2027-01-04 20:01:30.000");
  EXPECT_EQ(g.end.ms - g.start.ms, 90000);
  EXPECT_TRUE(g.closed);
  EXPECT_EQ(g.home, 1);
  EXPECT_TRUE(log.warnings.empty());
}

// Other kinds of lines (a remote pad, a heartbeat) are skipped without a
// word; lines that start as ours but do not read are damaged.
TEST(LogTest, OtherKindsAreSkippedAndDamagedLinesWarned) {
  const std::string text = L(0, "00:00", "scoreboard opened") +         // 1
                           L(1, "00:00", "pad 'referee 1': home +1") +  // 2
                           L(2, "", "heartbeat") +                      // 3
                           L(3, "00:00", "point home +1, 1-0") +        // 4
                           L(4, "00:00", "point home +1, 2-") +         // 5: cut in the score
                           L(5, "00:00", "poi") +                       // 6: cut in the word
                           L(6, "", "point home +1, 2-0") +             // 7: no clock
                           "2027-01-04 20:00:0\n" +                     // 8: cut in the wall time
                           "garbage\n" +                                // 9
                           L(9, "00:00", "period x") +                  // 10
                           L(10, "00:00", "teams \"A\" v") +            // 11
                           "\n" +                                       // 12: blank, fine
                           L(11, "00:00", "point visitors +1, 1-1");    // 13
  const auto log = ReadLog(text);
  ASSERT_TRUE(log.isLog);
  std::vector<int> lines;
  for (const auto& w : log.warnings) lines.push_back(w.line);
  EXPECT_EQ(lines, (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(log.warnings[3].text, "cut short");
  ASSERT_EQ(log.games.size(), 1u);
  EXPECT_EQ(log.games[0].points, 2);
  EXPECT_EQ(log.games[0].visitors, 1);
}

// A crash cut the last line: the games up to it are all there, the last
// one not closed.
TEST(LogTest, ALogCutInTheMiddleOfALineGivesTheGamesUpToTheCut) {
  std::string whole = L(0, "00:00", "scoreboard opened") + L(1, "00:00", "point home +1, 1-0") +
                      L(2, "00:00", "scoreboard closed") + L(3, "00:00", "scoreboard opened") +
                      L(4, "00:00", "point visitors +1, 0-1") +
                      L(5, "00:00", "point visitors +1, 0-2");
  for (std::size_t cut : {whole.size() - 10, whole.size() - 30}) {
    const auto log = ReadLog(whole.substr(0, cut));
    ASSERT_EQ(log.games.size(), 2u) << cut;
    EXPECT_TRUE(log.games[0].closed);
    EXPECT_FALSE(log.games[1].closed);
    ASSERT_EQ(log.warnings.size(), 1u) << cut;
    EXPECT_EQ(log.warnings[0].line, 6);
    EXPECT_EQ(log.games[1].visitors, 1) << cut;
  }
  // A line mended by the next start (the log ends it) is damaged, and the
  // next game follows.
  const auto log = ReadLog(L(0, "00:00", "scoreboard opened") + "2027-01-04 20:00:01.000  00:0\n" +
                           L(3, "00:00", "scoreboard opened"));
  EXPECT_EQ(log.games.size(), 2u);
  EXPECT_FALSE(log.games[0].closed);
  ASSERT_EQ(log.warnings.size(), 1u);
  EXPECT_EQ(log.warnings[0].line, 2);
}

TEST(LogTest, AFileThatIsNoLogIsToldApart) {
  for (const std::string& text : {std::string("root:x:0:0:root:/root:/bin/bash\nbin:x:1:1\n"),
                                  std::string("\x7f"
                                              "ELF\x02\x01\x01\0\0\0",
                                              10),
                                  std::string("2027-01-04 20:00:00.000 one space\n")}) {
    const auto log = ReadLog(text);
    EXPECT_FALSE(log.isLog) << text;
  }
  EXPECT_TRUE(ReadLog("").isLog);
  EXPECT_TRUE(ReadLog("").games.empty());
}

// Game time is what the clock ran, up or down, whatever it was set to
// while stopped.
TEST(LogTest, GameTimeCountsOnlyWhileTheClockRuns) {
  const auto log = ReadLog(L(0, "10:00", "scoreboard opened") + L(1, "10:00", "clock started") +
                           L(2, "09:30.5", "point home +1, 1-0") + L(3, "08:00", "clock stopped") +
                           L(4, "05:00", "clock set") + L(5, "05:00", "clock counts up") +
                           L(6, "05:00", "clock started") + L(7, "05:20", "point home +1, 2-0") +
                           L(8, "06:00", "clock ended") + L(9, "06:00", "scoreboard closed"));
  ASSERT_EQ(log.games.size(), 1u);
  const auto& g = log.games[0];
  EXPECT_EQ(g.gameTenths, 1200 + 600);
  ASSERT_EQ(g.events.size(), 8u);
  EXPECT_EQ(g.events[1].gameTenths, 295);
  EXPECT_EQ(g.events[6].gameTenths, 1200 + 200);
  EXPECT_EQ(report::ClockTenths("99:59.9"), 59999);
  EXPECT_EQ(report::ClockTenths("1:00"), -1);
  EXPECT_EQ(report::ClockTenths("00:60"), -1);
}

// Games: each opening starts one; a reset of the whole board after points
// starts another with the same teams; lines before any opening still count.
TEST(LogTest, OpeningsAndResetsStartGames) {
  const auto log =
      ReadLog(L(0, "00:00", "point home +1, 1-0") +  // the log began in a game
              L(1, "00:00", "scoreboard opened") + L(2, "00:00", "teams \"A\" v \"B\"") +
              L(3, "00:00", "reset") +  // nothing scored yet: the same game
              L(4, "00:00", "period 2") + L(5, "00:00", "point home +1, 1-0") +
              L(6, "00:00", "reset") + L(7, "00:00", "point visitors +1, 0-1") +
              L(8, "00:00", "scoreboard closed") + L(9, "00:00", "scoreboard opened"));
  ASSERT_EQ(log.games.size(), 4u);
  EXPECT_EQ(log.games[0].homeName, "Home");
  EXPECT_FALSE(log.games[0].closed);
  EXPECT_EQ(log.games[1].homeName, "A");
  EXPECT_EQ(log.games[1].home, 1);
  EXPECT_TRUE(log.games[1].closed);
  EXPECT_EQ(log.games[2].visitorsName, "B");
  EXPECT_EQ(log.games[2].visitors, 1);
  EXPECT_EQ(log.games[2].home, 0);
  EXPECT_EQ(log.games[2].periods, std::vector<int>{1});
  EXPECT_TRUE(log.games[2].closed);
  EXPECT_FALSE(log.games[3].closed);
  for (std::size_t i = 0; i < log.games.size(); ++i) EXPECT_EQ(log.games[i].number, int(i) + 1);
}

TEST(LogTest, BytesThatAreNotUtf8AreReplaced) {
  const auto log = ReadLog(L(0, "00:00", "scoreboard opened") +
                           L(1, "00:00", "teams \"\xff\xc3\" v \"\xc3\xa9t\xe9\"") +
                           L(2, "00:00", "scoreboard closed"));
  ASSERT_EQ(log.games.size(), 1u);
  EXPECT_EQ(log.games[0].homeName, "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(log.games[0].visitorsName, "\xc3\xa9t\xEF\xBF\xBD");
}

}  // namespace
