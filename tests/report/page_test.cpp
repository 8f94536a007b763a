// The page's parts that the scripted game does not reach: a game without
// the clock, a game without points, the warnings, and the live page.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "report/report.h"
#include "tests/support/driver.h"

namespace {

const std::string kNoClock =
    "2027-01-04 20:00:00.000  00:00  scoreboard opened\n"
    "2027-01-04 20:00:30.000  00:00  point home +1, 1-0\n"
    "2027-01-04 20:01:15.500  00:00  point visitors +1, 1-1\n"
    "2027-01-04 20:02:00.000  00:00  scoreboard closed\n";

// Where the clock never ran, the chart's time is the wall time since the
// game opened.
TEST(PageTest, AGameWithoutTheClockIsChartedOnTheWallClock) {
  const std::string html = report::HtmlReport(report::ReadLog(kNoClock));
  EXPECT_NE(html.find("<polyline class=\"home\" points=\"0,0 30,0 30,1 120,1\"/>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<polyline class=\"visitors\" points=\"0,0 75.5,0 75.5,1 120,1\"/>"),
            std::string::npos);
  EXPECT_NE(html.find("time since the start (min:s)"), std::string::npos);
  EXPECT_NE(html.find("the clock did not run (2:00 on the wall clock)"), std::string::npos);
}

// A wall clock put back in the game keeps every corner inside the chart.
TEST(PageTest, AWallClockPutBackStaysOnTheChart) {
  const std::string html =
      report::HtmlReport(report::ReadLog("2027-01-04 20:00:00.000  00:00  scoreboard opened\n"
                                         "2027-01-04 20:00:40.000  00:00  point home +1, 1-0\n"
                                         "2027-01-04 19:00:10.000  00:00  point home +1, 2-0\n"
                                         "2027-01-04 19:00:20.000  00:00  scoreboard closed\n"));
  EXPECT_NE(html.find("<polyline class=\"home\" points=\"0,0 40,0 40,1 0,1 0,2 40,2\"/>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("the clock did not run (0:00 on the wall clock)"), std::string::npos);
}

TEST(PageTest, AGameWithoutPointsHasNoChartsAndDamagedLinesAreListed) {
  const std::string html =
      report::HtmlReport(report::ReadLog("2027-01-04 20:00:00.000  00:00  scoreboard opened\n"
                                         "2027-01-04 20:00:01.000  00:00  point home +1, x\n"
                                         "2027-01-04 20:00:02.000  00:00  scoreboard closed\n"));
  EXPECT_NE(html.find("No points were scored."), std::string::npos);
  EXPECT_EQ(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find("<li>line 2: a point that does not read</li>"), std::string::npos);
}

class LivePageTest : public qvtest::ScratchTest {};

// The overlay's page reloads while the last game goes on, stands once it
// is closed, and says so where the log cannot be read or is not one.
TEST_F(LivePageTest, ItReloadsOnlyWhileAGameGoesOn) {
  const std::string reload = "http-equiv=\"refresh\"";
  WriteFile("game.log", kNoClock.substr(0, kNoClock.rfind("2027")));
  std::string page = report::LivePage(Path("game.log"));
  EXPECT_NE(page.find(reload), std::string::npos);
  EXPECT_NE(page.find("(the log goes no further)"), std::string::npos);
  WriteFile("game.log", kNoClock);
  page = report::LivePage(Path("game.log"));
  EXPECT_EQ(page.find(reload), std::string::npos);
  EXPECT_NE(page.find("id=\"game-1\""), std::string::npos);

  WriteFile("notes.txt", "no log\n");
  EXPECT_NE(report::LivePage(Path("notes.txt")).find("The file is not a game log."),
            std::string::npos);
  ASSERT_EQ(::mkfifo(Path("pipe.log").c_str(), 0600), 0);
  // A pipe is never read: its lines are its reader's.
  EXPECT_NE(report::LivePage(Path("pipe.log")).find("The game log cannot be read."),
            std::string::npos);
  EXPECT_NE(report::LivePage(Path("absent.log")).find("The game log cannot be read."),
            std::string::npos);
}

}  // namespace
