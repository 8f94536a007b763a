// qvane-report as a program: its page for a log of several games, its
// data, and its answers to what is not a log, a missing file and a bad
// command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/driver.h"

namespace {

using Result = qvtest::CommandResult;

class ReportProgramTest : public qvtest::ScratchTest {
 protected:
  // The args reach the shell as they stand, so a path in them has to come through Quoted and
  // options are split at blanks.
  Result Report(const std::string& args) const {
    return RunCommand(std::string(QV_REPORT_BINARY) + " " + args);
  }
  // The shell takes everything between the single quotes literally, which holds as long as the
  // name has no single quote itself.
  std::string Quoted(const std::string& name) const { return "'" + Path(name) + "'"; }
};

// One log line on a fixed day in the hour from 10:00, so minute has to stay below 60. Line(7,
// "05:00", "clock stopped") gives "2027-01-04 10:07:00.000  05:00  clock stopped".
std::string Line(int minute, const std::string& clock, const std::string& text) {
  return "2027-01-04 10:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) +
         ":00.000  " + clock + "  " + text + "\n";
}

// Three games, each with its teams; names that are HTML.
std::string ThreeGames() {
  // Game g opens at minute 15 * g and scores g + 1 home points, each a minute after the last. The
  // third opens at 10:30, starts its clock at 10:31, scores at 10:32, 10:33 and 10:34 and closes
  // at 10:37. The games take 6, 7 and 8 lines, 21 in all; the tests below count on these times and
  // that total.
  std::string log;
  // The last name stands in the log as \"Q\", with its quotes escaped inside the quoted team name.
  const char* teams[3][2] = {{"LIONS", "TIGERS"}, {"<b>EELS</b>", "A&B"}, {"OWLS", "\\\"Q\\\""}};
  for (int g = 0; g < 3; ++g) {
    const int m = g * 15;
    log += Line(m, "00:00", "scoreboard opened");
    log += Line(m, "00:00", "teams \"" + std::string(teams[g][0]) + "\" v \"" + teams[g][1] + "\"");
    log += Line(m + 1, "00:00", "clock started");
    for (int p = 1; p <= g + 1; ++p) {
      log += Line(m + 1 + p, "0" + std::to_string(p) + ":00",
                  "point home +1, " + std::to_string(p) + "-0");
    }
    log += Line(m + 6, "05:00", "clock stopped");
    log += Line(m + 7, "05:00", "scoreboard closed");
  }
  return log;
}

TEST_F(ReportProgramTest, ALogOfThreeGamesGivesThreeSectionsAndTheirRows) {
  WriteFile("three.log", ThreeGames());
  Result r = Report(Quoted("three.log") + " -o " + Quoted("report.html"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string html = ReadFile("report.html");
  for (int g = 1; g <= 3; ++g) {
    EXPECT_NE(html.find("<section class=\"game\" id=\"game-" + std::to_string(g) + "\">"),
              std::string::npos);
  }
  EXPECT_EQ(html.find("game-4"), std::string::npos);
  // Team names are text, never markup.
  EXPECT_EQ(html.find("<b>EELS"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;EELS&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(html.find("A&amp;B"), std::string::npos);
  EXPECT_NE(html.find("&quot;Q&quot;"), std::string::npos);
  // Self-contained: nothing is fetched.
  for (const char* outside : {"src=", "href=", "@import", "url("}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }

  r = Report("--csv " + Quoted("three.log"));
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole output is compared, so column order and rounding count too. The last column is the
  // game clock in seconds: 03:00 gives 180.0.
  EXPECT_EQ(r.out,
            "game,wall_time,game_clock,period,side,change,home,visitors,game_time\n"
            "1,2027-01-04 10:02:00.000,01:00,1,home,+1,1,0,60.0\n"
            "2,2027-01-04 10:17:00.000,01:00,1,home,+1,1,0,60.0\n"
            "2,2027-01-04 10:18:00.000,02:00,1,home,+1,2,0,120.0\n"
            "3,2027-01-04 10:32:00.000,01:00,1,home,+1,1,0,60.0\n"
            "3,2027-01-04 10:33:00.000,02:00,1,home,+1,2,0,120.0\n"
            "3,2027-01-04 10:34:00.000,03:00,1,home,+1,3,0,180.0\n");
  r = Report("--json " + Quoted("three.log"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
  // Each line is a JSON document of its own, as a JSON parser reads it.
  WriteFile("games.jsonl", r.out);
  // Needs python3 on the PATH; json.loads raises on a bad line, which makes the exit status
  // non-zero.
  const std::string check =
      "python3 -c 'import json,sys; [json.loads(l) for l in open(sys.argv[1])]' '" +
      Path("games.jsonl") + "'";
  EXPECT_EQ(std::system(check.c_str()), 0) << r.out;
  EXPECT_NE(
      r.out.find("{\"game\":3,\"home\":{\"name\":\"OWLS\",\"score\":3},\"visitors\":{\"name\":"
                 "\"\\\"Q\\\"\",\"score\":0}"),
      std::string::npos)
      << r.out;
}

TEST_F(ReportProgramTest, DamagedLinesAreNamedAndTheRestReported) {
  std::string log = ThreeGames();
  // The 20 bytes are the two blanks, "scoreboard closed" and the newline, so the line ends after
  // its game clock.
  log.resize(log.size() - 20);  // the last line cut by a crash
  WriteFile("cut.log", log);
  Result r = Report(Quoted("cut.log") + " --csv");
  // A damaged line is a warning on standard error, not a failure: the status stays 0 and the
  // points before it are still given.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "qvane-report: " + Path("cut.log") + ":21: damaged line skipped (cut short)\n");
  EXPECT_NE(r.out.find("3,2027-01-04 10:34:00.000"), std::string::npos);
}

struct Refusal {
  std::string args;
  int status;
  std::string err;  // the start of the one line on standard error
};

TEST_F(ReportProgramTest, WhatCannotBeReportedGetsOneLineAndItsStatus) {
  WriteFile("notes.txt", "Shopping:\n- milk\n- bread\n");
  WriteFile("empty.log", "");
  // The statuses are those of sysexits.h: 64 for usage, 65 for bad data, 66 for input that cannot
  // be opened, 73 for output that cannot be created. Quoted(".") names the scratch folder itself,
  // which exists but is no file to read.
  const std::vector<Refusal> cases = {
      {Quoted("notes.txt"), 65, "qvane-report: '" + Path("notes.txt") + "' is not a game log"},
      {Quoted("absent.log"), 66, "qvane-report: cannot read '" + Path("absent.log") + "'"},
      {Quoted("."), 66, "qvane-report: cannot read"},
      {"", 64, "qvane-report: name the LOG"},
      {"--csv --json " + Quoted("empty.log"), 64, "qvane-report: give one of --csv and --json"},
      {"--pdf " + Quoted("empty.log"), 64, "qvane-report: unknown option '--pdf'"},
      {Quoted("empty.log") + " -o " + Quoted("no/such/folder.html"), 73,
       "qvane-report: cannot write"},
  };
  for (const Refusal& c : cases) {
    Result r = Report(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    // Searching backwards from position 0 can match only there, so this tests how the message
    // begins.
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
  // An empty log is a log without games.
  Result r = Report(Quoted("empty.log"));
  // Without -o the page goes to standard output.
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("No game in the log yet."), std::string::npos);
}

}  // namespace
