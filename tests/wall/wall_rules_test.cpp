// The wall's rules as plain data: boards read from JSON, each court's
// state over time, results from a closing, their CSV file, the courts file
// and the command line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/driver.h"
#include "wall/courts.h"
#include "wall/json.h"
#include "wall/options.h"
#include "wall/results.h"

namespace {

using namespace std::chrono_literals;
using wall::Clock;
using wall::State;

// A live, running board used by most of the tests below. It mixes what a reader must cope with:
// scores as bare numbers, an escaped quote inside a name, keys that no test looks up, and a nested
// value last, which has to be skipped without losing the closing brace.
constexpr std::string_view kBoard =
    R"({"live":true,"home-name":"LIONS","visitors-name":"TIGERS \"T\"","home":12,)"
    R"("visitors":9,"period":2,"clock":"04:31","running":true,"tenths":false,"seq":41,)"
    R"("made":"2027-01-04T20:00:01.250Z","extra":{"a":[1,2,{"b":null}]}})";

TEST(WallJsonTest, ReadsTheBoardsFieldsAndSkipsWhatIsNested) {
  auto b = wall::ReadBoard(kBoard);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->live);
  EXPECT_TRUE(b->running);
  EXPECT_EQ(b->homeName, "LIONS");
  EXPECT_EQ(b->visitorsName, "TIGERS \"T\"");
  // Scores and the period come back as text although the JSON has bare numbers, so 12 is compared
  // as "12"; seq is the one that stays a number.
  EXPECT_EQ(b->home, "12");
  EXPECT_EQ(b->visitors, "9");
  EXPECT_EQ(b->period, "2");
  EXPECT_EQ(b->clock, "04:31");
  EXPECT_EQ(b->seq, 41);
  EXPECT_EQ(b->made, "2027-01-04T20:00:01.250Z");
  // A board without seq and made (an older scoreboard) is a board too.
  auto old = wall::ReadBoard(R"({"live":false,"home":"0","visitors":0})");
  // The score is quoted for home and bare for visitors; both forms must be accepted.
  ASSERT_TRUE(old);
  // A missing seq has to be distinguishable from a number, while a missing made is simply the
  // empty string.
  EXPECT_FALSE(old->seq);
  EXPECT_EQ(old->made, "");
  EXPECT_EQ(wall::ReadBoard(R"({"home-name":"\u00c9T\u00c9 \ud83d\ude00"})")->homeName,
            "\xc3\x89T\xc3\x89 \xf0\x9f\x98\x80");
}

TEST(WallJsonTest, RefusesWhatIsNoObject) {
  // Each text breaks one rule: something missing or cut short, a trailing comma, text after the
  // object, an unquoted key, a raw control character, half a surrogate pair, a top level that is
  // no object. The last nests arrays dozens deep, since boards come from the network and nesting
  // must have a limit.
  for (std::string_view bad :
       {"", "[]", "{", "{\"a\":}", "{\"a\":1,}", "{\"a\":1} x", "{\"a\":\"x", "{a:1}",
        "{\"a\":tru}", "{\"a\":\"\x01\"}", "{\"a\":\"\\ud800\"}", "{\"a\":01x}", "null",
        "{\"a\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
        "}"}) {
    EXPECT_FALSE(wall::ParseObject(bad)) << bad;
  }
  EXPECT_EQ(wall::Quote("a\"b\\c\n"), "\"a\\\"b\\\\c\\u000a\"");
}

// A court heard at t0 with a board; its state as time goes and messages come.
class CourtRulesTest : public ::testing::Test {
 protected:
  // Googletest builds a new fixture for each test, so every test starts without courts.
  wall::Courts courts;
  // A made-up time, so that no test sleeps: the rules take the time as an argument. The 1000 s
  // keep it apart from a default-constructed time point.
  const Clock::time_point t0 = Clock::time_point{} + 1000s;
  const wall::Court& Court() { return courts.byId.at("c1"); }
  // Counts from t0, not from the last message, so At(18s) after news at 9 s means 9 s of silence.
  State At(Clock::duration after) { return wall::StateOf(Court(), t0 + after); }
};

TEST_F(CourtRulesTest, StatesFollowTheBoardTheStatusAndTime) {
  wall::TakeStatus(courts, "c1", "online", false, t0);
  EXPECT_EQ(At(0s), State::kBetween);  // no board yet
  wall::TakeBoard(courts, "c1", kBoard, t0);
  EXPECT_EQ(At(1s), State::kLive);
  wall::TakeBoard(courts, "c1", R"({"live":true,"running":false})", t0);
  EXPECT_EQ(At(1s), State::kStopped);
  wall::TakeBoard(courts, "c1", R"({"live":false})", t0);
  EXPECT_EQ(At(1s), State::kBetween);
  // Nothing heard for 10 s while online: stale; an instance id heard is
  // news of the court too.
  EXPECT_EQ(At(10s), State::kBetween);
  // The limit is exclusive: exactly 10 s of silence is still fine, one millisecond more is stale.
  EXPECT_EQ(At(10s + 1ms), State::kStale);
  wall::TakeInstance(courts, "c1", "aaaa", false, t0 + 9s);
  EXPECT_EQ(At(18s), State::kBetween);
  // Not a board: the last one stays, and it is no news.
  wall::TakeBoard(courts, "c1", "garbage", t0 + 18s);
  // The instance id at 9 s was the last news, so the court goes stale just after 19 s. Had the
  // garbage at 18 s counted, that would have waited until after 28 s.
  EXPECT_EQ(At(19s + 1ms), State::kStale);
  // Offline does not age into stale: 40 s later it is still offline, and only a new "online" ends
  // it.
  wall::TakeStatus(courts, "c1", "offline", false, t0 + 20s);
  EXPECT_EQ(At(20s), State::kOffline);
  EXPECT_EQ(At(60s), State::kOffline);
  wall::TakeStatus(courts, "c1", "online", false, t0 + 61s);
  EXPECT_EQ(At(61s), State::kBetween);
}

// A conflict needs two changes of the instance id close together. One change is what a restart
// looks like; going back to an earlier id shows that both programs are still running.
TEST_F(CourtRulesTest, TwoProgramsOnOnePrefixAreAConflictARestartIsNot) {
  wall::TakeInstance(courts, "c1", "aaaa", true, t0);  // kept by the broker
  wall::TakeBoard(courts, "c1", kBoard, t0);
  // A new program after the first one ended: one change, no conflict.
  wall::TakeInstance(courts, "c1", "bbbb", false, t0 + 2s);
  EXPECT_EQ(At(2s), State::kLive);
  // The first one again, then both taking turns: a conflict.
  wall::TakeInstance(courts, "c1", "aaaa", false, t0 + 4s);
  EXPECT_EQ(At(4s), State::kConflict);
  wall::TakeInstance(courts, "c1", "bbbb", false, t0 + 7s);
  // Repeating the same id is no change, but it is news: without these the court would be stale by
  // 19 s instead of live.
  wall::TakeInstance(courts, "c1", "bbbb", false, t0 + 12s);
  wall::TakeInstance(courts, "c1", "bbbb", false, t0 + 17s);
  EXPECT_EQ(At(17s), State::kConflict);  // changes at 4 s and 7 s
  // The changes came at 2, 4 and 7 s. The conflict lasts until the last but one, at 4 s, is 15 s
  // old: at 17 s it is 13 s old, at 19 s exactly 15.
  EXPECT_EQ(At(19s), State::kLive);      // 15 s after the one before the last
  // One of them ending clears it at once; a conflict comes before offline.
  wall::TakeInstance(courts, "c1", "aaaa", false, t0 + 20s);
  wall::TakeInstance(courts, "c1", "bbbb", false, t0 + 21s);
  // The flag marks a message kept by the broker. A kept "offline" leaves the conflict standing;
  // the same word heard live a second later drops it, although the changes at 20 s and 21 s are
  // still recent.
  wall::TakeStatus(courts, "c1", "offline", true, t0 + 21s);
  EXPECT_EQ(At(21s), State::kConflict);
  wall::TakeStatus(courts, "c1", "offline", false, t0 + 22s);
  EXPECT_EQ(At(22s), State::kOffline);
}

TEST_F(CourtRulesTest, TheClosingGivesTheFinalBoardAsAResult) {
  courts.info["c1"] = {"Centre Court", "http://10.0.0.5:8090/report"};
  EXPECT_FALSE(wall::TakeEvent(courts, "c1", "2027-01-04 20:00:00.000  scoreboard closed", "T"))
      << "a court without a board has no result";
  wall::TakeBoard(courts, "c1", kBoard, t0);
  // With a board present, an event that is not the closing still gives no result.
  EXPECT_FALSE(
      wall::TakeEvent(courts, "c1", "2027-01-04 20:00:00.000  04:31  home +1 (12:9)", "T"));
  auto r = wall::TakeEvent(courts, "c1", "2027-01-04 20:00:00.000  scoreboard closed", "T");
  ASSERT_TRUE(r);
  // The closing time is the board's own made, 20:00:01.250, neither the event's 20:00:00.000 nor
  // the "T" passed in. Name and report address come from the courts file's entry, the rest from
  // the last board.
  EXPECT_EQ(*r, (wall::Result{"2027-01-04T20:00:01.250Z", "Centre Court", "LIONS", "TIGERS \"T\"",
                              "12", "9", "2", "04:31", "http://10.0.0.5:8090/report"}));
  // Without "made" the wall's own time.
  wall::TakeBoard(courts, "c1", R"({"live":false,"home":3,"visitors":4})", t0);
  EXPECT_EQ(wall::TakeEvent(courts, "c1", "x  scoreboard closed", "WALLTIME")->closed, "WALLTIME");
}

// In MQTT an empty retained message clears the kept one. The court is dropped only when its board,
// instance and status have all been cleared, so two out of three still leave it listed.
TEST_F(CourtRulesTest, ClearedKeptMessagesForgetTheCourt) {
  wall::TakeStatus(courts, "c1", "online", true, t0);
  wall::TakeInstance(courts, "c1", "aaaa", true, t0);
  wall::TakeBoard(courts, "c1", kBoard, t0);
  wall::TakeBoard(courts, "c1", "", t0);
  wall::TakeInstance(courts, "c1", "", false, t0);
  EXPECT_EQ(courts.byId.size(), 1u);
  wall::TakeStatus(courts, "c1", "", false, t0);
  EXPECT_TRUE(courts.byId.empty());
}

TEST(CourtBoundsTest, WhatAPublisherCanMakeTheWallKeepIsBounded) {
  wall::Courts courts;
  const auto now = Clock::now();
  for (int i = 0; i < 2100; ++i) wall::TakeBoard(courts, "c" + std::to_string(i), kBoard, now);
  // The first 2000 courts stay and the later 100 are refused. Nothing is pushed out to make room,
  // which is why c0 can still be updated below.
  EXPECT_EQ(courts.byId.size(), 2000u);
  wall::TakeStatus(courts, "c0", "online", false, now);  // one it has still takes news
  EXPECT_EQ(courts.byId.at("c0").status, wall::Status::kOnline);
  wall::Courts few;
  wall::TakeBoard(few, std::string(201, 'x'), kBoard, now);
  wall::TakeBoard(few, "big", "{\"home\":\"" + std::string(70000, '1') + "\"}", now);
  wall::TakeInstance(few, "id", std::string(65, 'a'), false, now);
  // An overlong court id, board or instance id is refused before an entry is made, so not even an
  // empty court is left behind.
  EXPECT_TRUE(few.byId.empty());
}

TEST(CourtOrderTest, ByNameWithNumbersAsNumbers) {
  wall::Courts courts;
  for (const char* id : {"court10", "court2", "Court1", "annex", "court02b", "court2a"}) {
    wall::TakeBoard(courts, id, kBoard, Clock::now());
  }
  // Gives annex a name that sorts last. Compared by bytes, the capital Z would come before every
  // "court", so the order below also shows that case is ignored.
  courts.info["annex"] = {"Zeta hall", ""};
  std::string order;
  for (const wall::Court* c : wall::Sorted(courts)) order += c->id + " ";
  // Digits compare by value: 2 comes before 10, and 02 equals 2, so the letter after it decides
  // between court2a and court02b.
  EXPECT_EQ(order, "Court1 court2 court2a court02b court10 annex ");
  // What is kept follows a change, and a court that comes.
  wall::CourtsJson(courts, Clock::now());
  // The JSON has been built once by now, so a copy kept from then would show the old score. The
  // new board has no names, and those of the old one must not linger.
  wall::TakeBoard(courts, "court2", R"({"live":true,"home":99})", Clock::now());
  wall::TakeBoard(courts, "court1", kBoard, Clock::now());
  const std::string again = wall::CourtsJson(courts, Clock::now());
  EXPECT_NE(again.find(R"("id":"court2","name":"court2","home-name":"","visitors-name":"",)"
                       R"("home":"99")"),
            std::string::npos)
      << again;
  // These two differ only in case, so the order needs a tie-break to be stable.
  EXPECT_LT(again.find("\"Court1\""), again.find("\"court1\""));
  EXPECT_LT(again.find("\"court1\""), again.find("\"court2\""));
  const std::string json = wall::CourtsJson(courts, Clock::now());
  EXPECT_NE(json.find(R"({"id":"annex","name":"Zeta hall","home-name":"LIONS",)"
                      R"("visitors-name":"TIGERS \"T\"","home":"12","visitors":"9",)"
                      R"("clock":"04:31","period":"2","seq":41,)"
                      R"("made":"2027-01-04T20:00:01.250Z","state":"live"})"),
            std::string::npos)
      << json;
}

class ResultsFileTest : public qvtest::ScratchTest {};

TEST_F(ResultsFileTest, WrittenWholeReadBackAndNamesKeptFromSpreadsheets) {
  std::vector<wall::Result> results = {
      {"2027-01-04T20:00:01.250Z", "Court 1", "LIONS", "TIGERS", "12", "9", "2", "00:00", ""},
      {"2027-01-04T21:00:00.000Z", "=cmd|x", "A, \"B\"", "-C\nD", "0", "0", "1", "10:00",
       "http://h/report"},
  };
  const std::string path = Path("results.csv");
  std::string error;
  ASSERT_TRUE(wall::SaveResults(path, results, error)) << error;
  // The .new name beside the target must not be left over once the save has succeeded.
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  const std::string text = ReadFile("results.csv");
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "closed,court,home-name,visitors-name,home,visitors,period,clock,report");
  // A leading = or - gets an apostrophe so that a spreadsheet takes it as text, not as a formula.
  // Commas, quotes and newlines put the value in quotes, with inner quotes doubled. Loading takes
  // the apostrophe off again, hence the equality below.
  EXPECT_NE(text.find("'=cmd|x,\"A, \"\"B\"\"\",\"'-C\nD\""), std::string::npos) << text;
  std::vector<wall::Result> back;
  ASSERT_TRUE(wall::LoadResults(path, back, error)) << error;
  EXPECT_EQ(back, results);
  // No file yet: no results.
  ASSERT_TRUE(wall::LoadResults(Path("none.csv"), back, error));
  // The vector still held the two rows loaded above, so a missing file has to empty it, not just
  // succeed.
  EXPECT_TRUE(back.empty());
}

TEST_F(ResultsFileTest, ADamagedFileIsToldByLineAndLeftAlone) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"some,other,file\r\n", "it is not a results file"},
      {"closed,court,home-name,visitors-name,home,visitors,period,clock,report\r\n"
       "a,b,c\r\n",
       "line 2 has 3 values, not 9"},
      {"closed,court,home-name,visitors-name,home,visitors,period,clock,report\r\n"
       "a,b,c,d,e,f,g,h,\"i\r\n",
       "line 2 ends inside a quoted value"},
  };
  for (const Case& c : cases) {
    WriteFile("bad.csv", c.text);
    std::vector<wall::Result> results;
    std::string error;
    EXPECT_FALSE(wall::LoadResults(Path("bad.csv"), results, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(ReadFile("bad.csv"), c.text);
  }
  // A folder where the file should be cannot be written: told, nothing lost.
  std::filesystem::create_directory(Path("dir.csv"));
  std::string error;
  EXPECT_FALSE(wall::SaveResults(Path("dir.csv"), {}, error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

TEST(CourtsFileTest, NamesAndReportAddresses) {
  std::map<std::string, wall::CourtInfo, std::less<>> courts;
  std::string error;
  ASSERT_TRUE(
      wall::ParseCourtsFile("# the hall\n"
                            "court1   Centre Court   http://10.0.0.11:8090/report\n"
                            "\n"
                            "court2\tCourt 2 # by the door\r\n"
                            "court3 https://c3.lan/report\n"
                            "court4\n",
                            courts, error))
      << error;
  ASSERT_EQ(courts.size(), 4u);
  EXPECT_EQ(courts["court1"].name, "Centre Court");
  EXPECT_EQ(courts["court1"].report, "http://10.0.0.11:8090/report");
  // Everything between the id and a # or an address is the name, inner spaces included; tabs and a
  // carriage return at the end are not part of it.
  EXPECT_EQ(courts["court2"].name, "Court 2");
  EXPECT_EQ(courts["court2"].report, "");
  // A lone address is the report, never the name.
  EXPECT_EQ(courts["court3"].name, "");
  EXPECT_EQ(courts["court3"].report, "https://c3.lan/report");
  EXPECT_EQ(courts["court4"].name, "");
  struct Case {
    const char* text;
    const char* error;
  } bad[] = {
      {"court1 A\ncourt1 B\n", "line 2: court 'court1' is named twice"},
      {"a/b Court\n", "line 1: 'a/b' is no level of a topic"},
      {"\n\nc1 Court javascript://x\n", "line 3: a report's address starts with http://"},
      {"c1 Court https://x/ y\n", "line 1: a report's address"},
  };
  for (const Case& c : bad) {
    EXPECT_FALSE(wall::ParseCourtsFile(c.text, courts, error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

TEST(WallOptionsTest, GoodAndBadCommandLines) {
  wall::Options o;
  std::string error;
  ASSERT_TRUE(wall::ParseOptions({"--mqtt=mqtt://broker.lan:1884/hall", "--port=0.0.0.0:9000",
                                  "--host-name=wall.lan,tv", "--courts=c.txt", "--results=r.csv"},
                                 o, error))
      << error;
  EXPECT_EQ(o.broker.host, "broker.lan");
  EXPECT_EQ(o.broker.port, 1884);
  EXPECT_EQ(o.broker.prefix, "hall");
  EXPECT_EQ(o.address, "0.0.0.0");
  EXPECT_EQ(o.port, 9000);
  EXPECT_EQ(o.hostNames, (std::vector<std::string>{"wall.lan", "tv"}));
  wall::Options d;
  // An IPv6 address needs brackets to keep its colons apart from the port's; the bare ::1:80 is
  // refused below. Port 0 is allowed.
  ASSERT_TRUE(wall::ParseOptions({"--mqtt=localhost", "--port=[::1]:0"}, d, error)) << error;
  EXPECT_EQ(d.broker.prefix, "qvane");
  EXPECT_EQ(d.address, "::1");
  EXPECT_EQ(d.resultsFile, "results.csv");
  struct Case {
    std::vector<std::string_view> args;
    const char* error;
  } bad[] = {
      {{}, "--mqtt=URL is needed"},
      {{"--mqtt=mqtt://h/a/+"}, "bad broker URL"},
      {{"--mqtt=h", "--port=70000"}, "--port takes [ADDR:]PORT"},
      {{"--mqtt=h", "--port=::1:80"}, "--port takes"},
      {{"--mqtt=h", "--host-name=a,,b"}, "--host-name takes"},
      {{"--mqtt=h", "--mqtt-password-file=p"}, "--mqtt-password-file needs --mqtt-user"},
      {{"--mqtt=h", "--mqtt-cafile=ca.pem"}, "--mqtt-cafile is for mqtts://"},
      {{"--mqtt=h", "--courts="}, "--courts= needs a value"},
      {{"--mqtt=h", "-x"}, "unknown option '-x'"},
  };
  for (const Case& c : bad) {
    // New options for each case, so that nothing set by an earlier command line can hide a missing
    // value.
    wall::Options b;
    EXPECT_FALSE(wall::ParseOptions(c.args, b, error));
    // Only the start of the message is compared, so its wording may go on after that.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

}  // namespace
