// A whole game under the headless driver with the log on, read back as the
// report, its CSV and its JSON, and served by the overlay's /report; the
// figures are worked out here from the script itself.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "host/onair/onair.h"
#include "report/report.h"
#include "tests/host/team_options.h"
#include "tests/support/driver.h"
#include "tests/support/loopback.h"

namespace {

// Every act is handled twice, as keys in ScriptOf and as arithmetic in Work; a new one needs a
// case in both.
enum class Act { kHome, kVisitors, kTakeVisitors, kStart, kStop, kPeriod, kWait };

struct Step {
  Act act;
  double seconds = 0;  // kWait
};

// Two periods; points for both sides, one taken away; the clock runs
// twice and stands between.
const std::vector<Step> kGame = {
    {Act::kHome},     {Act::kStart},   {Act::kWait, 2},      {Act::kVisitors}, {Act::kWait, 0.8},
    {Act::kVisitors}, {Act::kStop},    {Act::kTakeVisitors}, {Act::kPeriod},   {Act::kStart},
    {Act::kWait, 3},  {Act::kHome},    {Act::kWait, 0.4},    {Act::kHome},     {Act::kWait, 0.4},
    {Act::kHome},     {Act::kWait, 1}, {Act::kStop},
};

// Hold writes the same two numbers as text. They have to agree, or the expected time drifts by the
// difference with each point scored while the clock runs.
constexpr double kPress = 0.1, kAfter = 0.5;  // a point's hold, and the lockout after it

std::string Hold(const std::string& keys) {
  return "hold " + keys + "\nwait 0.1\nrelease " + keys + "\nwait 0.5\n";
}

std::string ScriptOf(const std::vector<Step>& steps) {
  // The opening wait and key come before any act and do not count in Work, where time starts to
  // run with kStart.
  std::string s = "wait 7\nkey s\nsettle\n";
  for (const Step& st : steps) {
    switch (st.act) {
      case Act::kHome: s += Hold("lshift"); break;
      case Act::kVisitors: s += Hold("rshift"); break;
      case Act::kTakeVisitors: s += Hold("ctrl rshift"); break;
      case Act::kStart: s += "key +\n"; break;
      case Act::kStop: s += "key -\nsettle\n"; break;
      case Act::kPeriod: s += "key p\nsettle\n"; break;
      case Act::kWait: s += "wait " + std::to_string(st.seconds) + "\n"; break;
    }
  }
  return s;
}

// What the script makes of the game, worked out step by step.
struct Expected {
  // The scores are those after the point, while at is the moment it is pressed, before the hold
  // adds to the clock.
  struct Point {
    bool home;
    int change;
    double at;  // game seconds
    int homeScore, visitorsScore, period;
  };
  std::vector<Point> points;
  std::vector<std::array<int, 2>> periods = {{0, 0}};
  int home = 0, visitors = 0, leadChanges = 0, ties = 0, homeLead = 0, visitorsLead = 0;
  // Sides are 1 for home, -1 for visitors and 0 while nobody has scored.
  int runSide = 0, run = 0, longestRun = 0, longestSide = 0;
};

// Replays the steps as plain arithmetic, without the program, so the report is checked against an
// independent result. For kGame the score goes 1-0, 1-1, 1-2, 1-1, 2-1, 3-1, 4-1, at 0, 2, 3.4, 4,
// 7, 8 and 9 seconds. That makes two lead changes, two ties, largest leads of 3 and 1, and a
// longest run of three for home.
Expected Work(const std::vector<Step>& steps) {
  Expected e;
  bool running = false;
  double t = 0;
  int ahead = 0;
  auto point = [&](bool home, int change) {
    (home ? e.home : e.visitors) += change;
    e.periods.back()[home ? 0 : 1] += change;
    e.points.push_back({home, change, t, e.home, e.visitors, static_cast<int>(e.periods.size())});
    const int side = home ? 1 : -1;
    if (change > 0) {
      e.run = e.runSide == side ? e.run + 1 : 1;
      e.runSide = side;
      if (e.run > e.longestRun) e.longestRun = e.run, e.longestSide = side;
    } else if (e.runSide == side && e.run > 0) {
      // A point taken away shortens the run in progress but leaves longestRun as the record. In
      // kGame the visitors' run drops from 2 to 1.
      --e.run;
    }
    const int now = (e.home > e.visitors) - (e.home < e.visitors);
    // ahead keeps the last leader through a tie, so 1-0, 1-1, 1-2 is one lead change, while 1-0,
    // 1-1, 2-1 would be none.
    if (now != 0 && ahead != 0 && now != ahead) ++e.leadChanges;
    // A tie counts when the score becomes level, not when it was level already; home > 0 keeps 0-0
    // out.
    if (now == 0 && e.home > 0 &&
        !(e.points.size() > 1 &&
          e.points[e.points.size() - 2].homeScore == e.points[e.points.size() - 2].visitorsScore)) {
      ++e.ties;
    }
    if (now != 0) ahead = now;
    e.homeLead = std::max(e.homeLead, e.home - e.visitors);
    e.visitorsLead = std::max(e.visitorsLead, e.visitors - e.home);
    // The hold and the lockout pass on the game clock too, 0.6 seconds per point, but only while
    // it runs: the first point of kGame, scored before the start, costs nothing.
    if (running) t += kPress + kAfter;
  };
  for (const Step& st : steps) {
    switch (st.act) {
      case Act::kHome: point(true, 1); break;
      case Act::kVisitors: point(false, 1); break;
      case Act::kTakeVisitors: point(false, -1); break;
      case Act::kStart: running = true; break;
      case Act::kStop: running = false; break;
      case Act::kPeriod: e.periods.push_back({0, 0}); break;
      case Act::kWait:
        if (running) t += st.seconds;
        break;
    }
  }
  return e;
}

// The clock shows tenths and moves at the PC's ticks: a point lands
// within this of the script's time.
constexpr double kSlack = 0.3;

// Reads the "x,y" pairs of the polyline with this class, in the order written; x is game seconds
// and y the score. No such line gives an empty list. cls goes into the pattern as it is, so it
// must hold no regex signs.
std::vector<std::pair<double, double>> Corners(const std::string& html, const std::string& cls) {
  std::smatch m;
  const std::regex line("<polyline class=\"" + cls + "\" points=\"([^\"]*)\"");
  std::vector<std::pair<double, double>> out;
  if (!std::regex_search(html, m, line)) return out;
  std::istringstream in(m[1].str());
  for (std::string pair; in >> pair;) {
    const auto comma = pair.find(',');
    out.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
  }
  return out;
}

// Gives the text between the first from and the next to. A missing from gives an empty string,
// which equals no number; a missing to gives the rest.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const auto a = text.find(from);
  if (a == std::string::npos) return {};
  const auto b = text.find(to, a + from.size());
  return text.substr(a + from.size(),
                     b == std::string::npos ? std::string::npos : b - a - from.size());
}

// Returns the raw response, status line and headers included, or an empty string if the connection
// fails.
std::string Get(int port, const std::string& path) {
  const int fd = testsupport::ConnectLoopback(port);
  std::string got;
  if (fd >= 0) {
    const std::string req =
        "GET " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    (void)!::write(fd, req.data(), req.size());
    // The request asks for the connection to be closed, so the end of the stream ends the
    // response. The deadline bounds the loop if that end does not come.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[8192];
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
  }
  return got;
}

class GameReportTest : public qvtest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    WriteFile("TOVIK.OPT", qvtest::TeamOptionFile());
    host::onair::OnAirOptions o;
    o.logFile = Path("game.log");
    // Port 0 lets the system choose a free one; the tests ask the session for it with OverlayPort.
    o.overlayPort = 0;
    o.report = &report::LivePage;
    std::string error;
    ASSERT_TRUE(host::onair::Start(o, session, error)) << error;
  }
  // Settles the session after the run, before a test reads the log or the page. A failed ASSERT
  // leaves only this function, and the test goes on to its own checks.
  void Play(const std::string& script) {
    qvtest::Run run = qvtest::Drive(&app::RunQvane, script);
    ASSERT_TRUE(run.stopped) << run;
    session.Settle();
  }
  report::Log Log() const { return report::ReadLog(ReadFile("game.log")); }
  // One session serves the whole test, so a second Play adds its game to the same log.
  host::onair::Session session;
};

TEST_F(GameReportTest, TheReportHasTheFiguresAndTheChartOfTheScript) {
  Play(ScriptOf(kGame) + "key Alt-X\nsettle\n");
  const Expected want = Work(kGame);
  const report::Log log = Log();
  ASSERT_TRUE(log.warnings.empty()) << log.warnings[0].text;
  ASSERT_EQ(log.games.size(), 1u);
  const std::string html = report::HtmlReport(log);

  EXPECT_NE(html.find("<span class=\"home\">LIONS</span> <span class=\"score\">" +
                      std::to_string(want.home) + "\u2013" + std::to_string(want.visitors) +
                      "</span> <span class=\"visitors\">TIGERS</span>"),
            std::string::npos);
  std::string homeRow = "<tr class=\"home\"><th scope=\"row\">LIONS</th>";
  std::string visitorsRow = "<tr class=\"visitors\"><th scope=\"row\">TIGERS</th>";
  // One cell per period and then the total: home 1, 3, 4 and visitors 1, 0, 1 for kGame.
  for (const auto& p : want.periods) {
    homeRow += "<td>" + std::to_string(p[0]) + "</td>";
    visitorsRow += "<td>" + std::to_string(p[1]) + "</td>";
  }
  homeRow += "<td class=\"final\">" + std::to_string(want.home) + "</td></tr>";
  visitorsRow += "<td class=\"final\">" + std::to_string(want.visitors) + "</td></tr>";
  EXPECT_NE(html.find(homeRow), std::string::npos) << homeRow << "\n" << html;
  EXPECT_NE(html.find(visitorsRow), std::string::npos) << visitorsRow;
  EXPECT_EQ(Between(html, "<dd class=\"lead-changes\">", "<"), std::to_string(want.leadChanges));
  EXPECT_EQ(Between(html, "<dd class=\"ties\">", "<"), std::to_string(want.ties));
  const std::string lead = Between(html, "<dd class=\"largest-lead\">", "</dd>");
  // The " (" after the figure pins its end, so that a lead of 3 cannot match the start of 30.
  EXPECT_NE(lead.find("LIONS</span> " + std::to_string(want.homeLead) + " ("), std::string::npos)
      << lead;
  EXPECT_NE(lead.find("TIGERS</span> " + std::to_string(want.visitorsLead) + " ("),
            std::string::npos)
      << lead;
  const std::string run = Between(html, "<dd class=\"longest-run\">", "</dd>");
  EXPECT_NE(run.find(std::string(want.longestSide > 0 ? "LIONS" : "TIGERS") + "</span> " +
                     std::to_string(want.longestRun) + "\u20130"),
            std::string::npos)
      << run;

  // Each point is a step of its side's line at its game time: from the
  // score before to the score after.
  const auto home = Corners(html, "home"), visitors = Corners(html, "visitors");
  ASSERT_FALSE(home.empty());
  ASSERT_FALSE(visitors.empty());
  const auto& events = log.games[0].events;
  // e only moves forward, so the nth point of the script is held against the nth point event of
  // the log.
  std::size_t e = 0;
  int before[2] = {0, 0};
  for (const auto& p : want.points) {
    while (e < events.size() && events[e].kind != report::Kind::kPoint) ++e;
    ASSERT_LT(e, events.size());
    const double at = static_cast<double>(events[e].gameTenths) / 10;
    EXPECT_NEAR(at, p.at, kSlack) << "point " << e;
    const auto& line = p.home ? home : visitors;
    const int after = p.home ? p.homeScore : p.visitorsScore;
    int& was = before[p.home ? 0 : 1];
    // A step is two corners in a row at one x; the point taken away goes from 2 down to 1. Exact
    // comparison works because at is tenths / 10, the same double that stod reads from that
    // decimal.
    bool found = false;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      found = found || (line[i] == std::make_pair(at, double(was)) &&
                        line[i + 1] == std::make_pair(at, double(after)));
    }
    EXPECT_TRUE(found) << "no step from " << was << " to " << after << " at " << at;
    was = after;
    ++e;
  }
}

TEST_F(GameReportTest, CsvAndJsonHoldEveryPoint) {
  Play(ScriptOf(kGame) + "key Alt-X\nsettle\n");
  const Expected want = Work(kGame);
  const report::Log log = Log();
  std::istringstream csv(report::CsvReport(log));
  std::string header;
  std::getline(csv, header);
  EXPECT_EQ(header, "game,wall_time,game_clock,period,side,change,home,visitors,game_time");
  // The leading 1 is the game number. Wall time and game clock are checked for their form alone;
  // groups 3 to 8 are compared with Work.
  const std::regex row(
      R"(1,(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}),(\d\d:\d\d\.\d),(\d+),(home|visitors),([-+]1),(\d+),(\d+),(\d+\.\d))");
  std::vector<double> times;
  std::size_t i = 0;
  for (std::string line; std::getline(csv, line); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, row)) << line;
    // Stops an extra row from reading past the points; the count after the loop catches missing
    // ones.
    ASSERT_LT(i, want.points.size());
    const auto& p = want.points[i];
    EXPECT_EQ(std::stoi(m[3]), p.period) << line;
    EXPECT_EQ(m[4], p.home ? "home" : "visitors") << line;
    EXPECT_EQ(m[5], p.change > 0 ? "+1" : "-1") << line;
    EXPECT_EQ(std::stoi(m[6]), p.homeScore) << line;
    EXPECT_EQ(std::stoi(m[7]), p.visitorsScore) << line;
    EXPECT_NEAR(std::stod(m[8]), p.at, kSlack) << line;
    times.push_back(std::stod(m[8]));
  }
  EXPECT_EQ(i, want.points.size());

  const std::string json = report::JsonReport(log);
  EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 1);
  std::string periods = "\"periods\":[";
  for (std::size_t k = 0; k < want.periods.size(); ++k) {
    periods += std::string(k ? "," : "") + "{\"period\":" + std::to_string(k + 1) +
               ",\"home\":" + std::to_string(want.periods[k][0]) +
               ",\"visitors\":" + std::to_string(want.periods[k][1]) + "}";
  }
  for (const std::string& part :
       {std::string("{\"game\":1,\"home\":{\"name\":\"LIONS\",\"score\":") +
            std::to_string(want.home) +
            "},\"visitors\":{\"name\":\"TIGERS\",\"score\":" + std::to_string(want.visitors) + "}",
        periods + "]", std::string("\"closed\":true"),
        "\"lead_changes\":" + std::to_string(want.leadChanges),
        "\"times_tied\":" + std::to_string(want.ties)}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\nin " << json;
  }
  // The same points, in the same order, at the same times.
  std::vector<double> jsonTimes;
  // The delimiter re is needed because the pattern itself contains )" and would end a plain raw
  // string there.
  const std::regex point(
      R"re("change":"([-+]1)","home":\d+,"visitors":\d+,"game_time":(\d+\.\d))re");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), point);
       it != std::sregex_iterator(); ++it) {
    jsonTimes.push_back(std::stod((*it)[2]));
  }
  EXPECT_EQ(jsonTimes, times);
}

// The overlay's /report: the log so far, reloading while the game goes on.
TEST_F(GameReportTest, TheOverlayServesTheReportOfTheLogSoFar) {
  // No Alt-X here, so the game is still open and the page must carry the refresh tag.
  Play("wait 7\nkey s\nsettle\n" + Hold("lshift") + Hold("rshift") + Hold("rshift"));
  std::string page = Get(session.OverlayPort(), "/report");
  EXPECT_NE(page.find("HTTP/1.1 200"), std::string::npos) << page.substr(0, 300);
  EXPECT_NE(page.find("<section class=\"game\" id=\"game-1\">"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"score\">1\u20132</span>"), std::string::npos);
  EXPECT_NE(page.find("http-equiv=\"refresh\""), std::string::npos);
  // The program's end closes the game: the page stands.
  Play("wait 7\nkey s\nsettle\n" + Hold("lshift") + "key Alt-X\nsettle\n");
  page = Get(session.OverlayPort(), "/report");
  EXPECT_NE(page.find("id=\"game-2\""), std::string::npos);
  EXPECT_EQ(page.find("http-equiv=\"refresh\""), std::string::npos);
}

}  // namespace
