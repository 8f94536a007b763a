// The board published for broadcast: feed files, the game log and the
// overlay's event stream, with the real program under the headless driver.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/options.h"
#include "app/program.h"
#include "host/onair/onair.h"
#include "host/onair/text.h"
#include "pc/board.h"
#include "tests/host/team_options.h"
#include "tests/support/driver.h"
#include "tests/support/loopback.h"

namespace {

using app::OptionBytes;

std::string OptionFile() { return qvtest::TeamOptionFile(); }

// Every file of the feed, in order.
const std::vector<std::string> kFeedNames = {"board.json",  "clock.txt",  "home-name.txt",
                                             "home.txt",    "period.txt", "visitors-name.txt",
                                             "visitors.txt"};

// Past the splash into the scoreboard.
constexpr const char* kOpenBoard = "wait 7\nkey s\nsettle\n";

// Each test starts the services it wants, plays one or more games through them, and reads back
// files or a socket. The feed and the log live in the test's scratch folder, so tests share no
// files.
class OnAirTest : public qvtest::ScratchTest {
 protected:
  // The base class goes first because WriteFile puts the option file in the scratch folder. The
  // team names LIONS and TIGERS that the tests look for come from this file, so it must be there
  // before the program runs.
  void SetUp() override {
    ScratchTest::SetUp();
    WriteFile("TOVIK.OPT", OptionFile());
  }
  // Starts just the services asked for; an unset folder, file or port leaves that service out.
  // Port 0 takes any free port, which session.OverlayPort() then tells. The function returns void
  // because ASSERT_TRUE needs that.
  void StartServices(bool feed, bool log, bool overlay) {
    host::onair::OnAirOptions o;
    if (feed) o.feedDir = Path("feed");
    if (log) o.logFile = Path("game.log");
    if (overlay) o.overlayPort = 0;
    std::string error;
    ASSERT_TRUE(host::onair::Start(o, session, error)) << error;
  }
  // Runs the whole program once through the script, then settles the services, so a test can read
  // the feed and the log as soon as this returns. The session outlives the run: a second Play is a
  // new game on the same feed, log and overlay.
  qvtest::Run Play(const std::string& script) {
    qvtest::Run run = qvtest::Drive(&app::RunQvane, script);
    session.Settle();
    return run;
  }
  std::string Feed(const std::string& name) const { return ReadFile("feed/" + name); }
  using Stamp = std::pair<ino_t, std::int64_t>;  // a file replaced or written changes
  // Inode and modification time in nanoseconds (5 s and 7 ns give 5000000007). A file put in place
  // of another has a new inode, one written in place a new time, so equal stamps mean the file was
  // left alone. A missing file gives {0, 0}.
  Stamp StampOf(const std::string& name) const {
    struct stat st {};
    if (::stat(Path("feed/" + name).c_str(), &st) != 0) return {};
    return {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
  // Sorted because a directory is listed in no fixed order. The list can then be compared whole
  // with kFeedNames, which is in the same byte order: "home-name.txt" comes before "home.txt"
  // since '-' sorts before '.'.
  std::vector<std::string> FeedNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path("feed"))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // The inode alone tells a file written over (same inode) from one replaced (new inode), whatever
  // its time says. 0 stands for a missing file.
  ino_t Inode(const std::string& name) const {
    struct stat st {};
    return ::stat(Path("feed/" + name).c_str(), &st) == 0 ? st.st_ino : 0;
  }

  // Shared by the helpers above and kept over all the games of a test.
  host::onair::Session session;
};

TEST_F(OnAirTest, FeedFilesFollowPointsPeriodAndClock) {
  StartServices(true, false, false);
  // Left Shift scores for the home side and right Shift for the visitors, so two presses and one
  // make 2 to 1. "p" moves on to period 2, and "+" and "-" start and stop the clock.
  auto run = Play(std::string(kOpenBoard) +
                  "hold lshift\nwait 0.1\nrelease lshift\nwait 0.5\n"
                  "hold lshift\nwait 0.1\nrelease lshift\nwait 0.5\n"
                  "hold rshift\nwait 0.1\nrelease rshift\nwait 0.5\n"
                  "key p\nsettle\nkey +\nwait 2.05\nkey -\nsettle\nscreen\n");
  ASSERT_TRUE(run.stopped) << run;
  EXPECT_EQ(Feed("home.txt"), "2");
  EXPECT_EQ(Feed("visitors.txt"), "1");
  EXPECT_EQ(Feed("home-name.txt"), "LIONS");
  EXPECT_EQ(Feed("visitors-name.txt"), "TIGERS");
  EXPECT_EQ(Feed("period.txt"), "2");
  // The clock ran for about 2.05 s; the pattern takes 00:01.0 to 00:02.9, so a slightly early or
  // late stop does not fail the test.
  EXPECT_TRUE(std::regex_match(Feed("clock.txt"), std::regex("00:0[12]\\.[0-9]")))
      << Feed("clock.txt");
  std::string json = Feed("board.json");
  // Names are quoted in the JSON while scores, the period and flags are bare, so these parts pin
  // the kind of each field as well as its value.
  for (const char* part :
       {"\"live\":true", "\"home-name\":\"LIONS\"", "\"visitors-name\":\"TIGERS\"", "\"home\":2",
        "\"visitors\":1", "\"period\":2", "\"running\":false", "\"direction\":\"up\"",
        "\"buzzer\":false", "\"tenths\":true"}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
  }
  // The clock on the screen and in the file agree.
  EXPECT_TRUE(run.Last().Shows("LIONS")) << run;
}

TEST_F(OnAirTest, OnlyChangedFilesAreWrittenAndLeavingMarksTheBoardNotLive) {
  StartServices(true, false, false);
  Play(std::string(kOpenBoard) + "hold lshift\nwait 0.1\nrelease lshift\nwait 0.5\n");
  // Taken after the first game has settled and before the second starts, so a later difference can
  // only come from the second game.
  Stamp names = StampOf("home-name.txt"), period = StampOf("period.txt");
  ino_t home = Inode("home.txt");
  // Without this, a file missing both times would give 0 twice and pass as the same inode below.
  ASSERT_NE(home, 0u);
  // A second game: a point for the visitors, then back to the main menu.
  Play(std::string(kOpenBoard) +
       "hold rshift\nwait 0.1\nrelease rshift\nwait 0.5\n"
       "key Alt-X\nsettle\n");
  // Both games have the same teams and stay in period 1, so these files must not be touched at
  // all, not even rewritten with the same text.
  EXPECT_EQ(StampOf("home-name.txt"), names);
  EXPECT_EQ(StampOf("period.txt"), period);
  EXPECT_EQ(Inode("home.txt"), home) << "1 became 0: written over, not replaced";
  EXPECT_EQ(Feed("home.txt"), "0");
  EXPECT_EQ(Feed("visitors.txt"), "1");
  std::string json = Feed("board.json");
  EXPECT_NE(json.find("\"live\":false"), std::string::npos) << json;
  // 224 or 256 bytes would pass, 230 would not. A text of unchanged length can be written over in
  // place, while a new length means replacing the file.
  EXPECT_EQ(json.size() % 32, 0u) << "padded, so its length rarely changes";
  EXPECT_EQ(json.back(), '\n');
  EXPECT_EQ(FeedNames(), kFeedNames) << "no temporary file is left beside them";
}

// Links, second names of files elsewhere and pipes planted at every name
// the feed writes, before it starts and while it runs: each is replaced by
// the feed's own file, the files elsewhere stay as they were, and the
// clock runs on.
TEST_F(OnAirTest, NothingPlantedInTheFeedFolderIsFollowed) {
  std::filesystem::create_directories(Path("feed"));
  std::filesystem::create_directories(Path("outside"));
  int n = 0;
  // Puts something foreign at a feed name. The running number n names the file outside and also
  // picks the kind: 0 a symbolic link, 1 a hard link, 2 a pipe, then round again. For a pipe the
  // outside file is written too but not linked, so every number below n has a file to check at the
  // end.
  auto plant = [&](const std::string& name) {
    std::string at = Path("feed/" + name), kept = "outside/" + std::to_string(n) + ".txt";
    WriteFile(kept, "outside");
    // The name must be free, or making the link or pipe would fail. Removing a name that does not
    // exist is no error.
    std::filesystem::remove(at);
    switch (n++ % 3) {
      case 0: std::filesystem::create_symlink(Path(kept), at); break;
      case 1: std::filesystem::create_hard_link(Path(kept), at); break;
      case 2: ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); break;
    }
  };
  // Seven names with two plants each use numbers 0 to 13. The real names get the even ones, so
  // board.json (0) is a link, clock.txt (2) a pipe and home-name.txt (4) a hard link: each kind
  // meets the feed at a name it does write.
  for (const auto& name : kFeedNames) {
    plant(name);
    plant(name + ".new");  // where an earlier feed wrote beside it
  }
  StartServices(true, false, false);
  // Ten points for the home side: "9" is written over, "10" replaces it.
  std::string points;
  // The tenth point is the one that matters: "9" to "10" changes the length of home.txt, so both
  // ways of writing a file are used on names that had been planted.
  for (int i = 0; i < 10; ++i) points += "hold lshift\nwait 0.1\nrelease lshift\nwait 0.5\n";
  auto run = Play(std::string(kOpenBoard) + points + "key +\nwait 2.05\nkey -\nsettle\n");
  ASSERT_TRUE(run.stopped) << run;
  EXPECT_EQ(Feed("home.txt"), "10");
  EXPECT_TRUE(std::regex_match(Feed("clock.txt"), std::regex("00:0[12]\\.[0-9]")))
      << Feed("clock.txt");
  // While the feed runs, the files it wrote are swapped for planted ones.
  for (const char* name : {"clock.txt", "home.txt", "visitors.txt", "board.json"}) plant(name);
  run = Play(std::string(kOpenBoard) +
             "hold rshift\nwait 0.1\nrelease rshift\nwait 0.5\n"
             "key +\nwait 1.05\nkey -\nsettle\n");
  ASSERT_TRUE(run.stopped) << run;
  // n is 18 by now. Any write through a symbolic or hard link would show up here as changed text.
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(ReadFile("outside/" + std::to_string(i) + ".txt"), "outside") << i;
  }
  for (const auto& name : kFeedNames) {
    struct stat st {};
    // lstat looks at the name itself; stat would follow a symbolic link and report the regular
    // file behind it. The link count of 1 rules out a hard link, which is a regular file too.
    ASSERT_EQ(lstat(Path("feed/" + name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1) << name;
  }
  EXPECT_EQ(Feed("visitors.txt"), "1");
  EXPECT_TRUE(std::regex_match(Feed("clock.txt"), std::regex("00:0[12]\\.[0-9]")))
      << Feed("clock.txt");
  EXPECT_EQ(session.Trouble(), "");
}

TEST_F(OnAirTest, TheLogHasALineForEveryEvent) {
  StartServices(false, true, false);
  // Each key press gives at most one line, in this order. Ctrl with a Shift key takes a point
  // away, and the three Ctrl keys near the end reset the clock, the home score and then
  // everything.
  Play(std::string(kOpenBoard) +
       "hold lshift\nwait 0.1\nrelease lshift\nwait 0.5\n"
       "hold ctrl rshift\nwait 0.1\nrelease ctrl rshift\nwait 0.5\n"
       "hold rshift\nwait 0.1\nrelease rshift\nwait 0.5\n"
       "hold ctrl lshift\nwait 0.1\nrelease ctrl lshift\nwait 0.5\n"
       "key p\nkey +\nwait 1.05\nkey -\nsettle\nkey Ctrl-C\nkey Ctrl-H\nkey Ctrl-R\n"
       "key Alt-X\nsettle\n");
  std::istringstream in(ReadFile("game.log"));
  std::vector<std::string> events;
  // Date and time of day differ on every run, so they are checked for form and dropped. What is
  // captured starts with the game clock, as in "00:01.0  clock stopped".
  const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  (.*))");
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    events.push_back(m[1]);
  }
  std::vector<std::string> expected = {"00:00.0  scoreboard opened",
                                       "00:00.0  teams \"LIONS\" v \"TIGERS\"",
                                       "00:00.0  point home +1, 1-0",
                                       "00:00.0  point visitors +1, 1-1",
                                       "00:00.0  point home -1, 0-1",
                                       "00:00.0  period 2",
                                       "00:00.0  clock started",
                                       "00:01.0  clock stopped",
                                       "00:00.0  clock reset",
                                       "00:00.0  home score reset",
                                       "00:00.0  reset",
                                       "00:00.0  scoreboard closed"};
  // Ctrl with right Shift at 0 takes nothing away, so it is no event.
  EXPECT_EQ(events, expected);
}

// A power cut left half a line: the next game's lines start on lines of
// their own.
// A pipe as the log that nobody reads holds what fits and loses the rest,
// counted, through a 3,000-point game that plays on unheld.
TEST_F(OnAirTest, APipeWithoutAReaderNeverHoldsUpTheGame) {
  // The pipe must exist before the log is opened, or a plain file would be made in its place.
  // Nobody opens it for reading until the game is over.
  ASSERT_EQ(mkfifo(Path("game.log").c_str(), 0600), 0);
  StartServices(false, true, false);
  std::string script = kOpenBoard;
  // Adds count presses of the keys to the script. Both Shift keys work alike here, with or without
  // Ctrl, since the same words are held and released.
  auto points = [&](const char* keys, int count) {
    for (int i = 0; i < count; ++i) {
      script += std::string("hold ") + keys + "\nwait 0.1\nrelease " + keys + "\nwait 0.2\n";
    }
  };
  // The points are scored first and taken away afterwards, 750 on each side. The order counts:
  // taking a point at 0 is no event, so the other way round there would be fewer than 3,000 lines.
  points("lshift", 750);
  points("rshift", 750);
  points("ctrl lshift", 750);
  points("ctrl rshift", 750);
  auto run = Play(script + "screen\n");
  ASSERT_TRUE(run.stopped) << run;
  std::smatch lost;
  std::string trouble = session.Trouble();
  ASSERT_TRUE(std::regex_match(
      trouble, lost,
      std::regex("log: the pipe is full \\(no reader\\?\\), ([0-9,]+) lines not written")))
      << trouble;
  // The count is told with commas, and stoi would stop at the first one: "1,850" has to become
  // "1850" or it would read as 1.
  int dropped = std::stoi(std::regex_replace(lost[1].str(), std::regex(","), ""));
  // What the pipe held are whole lines, the first ones of the game.
  int reader = open(Path("game.log").c_str(), O_RDONLY | O_NONBLOCK);
  // Opened without blocking, so neither the open nor a read on the drained pipe can hang the test.
  ASSERT_GE(reader, 0);
  std::string held;
  char buf[4096];
  // Ends on 0 when no writer is left and on -1 when one still has the pipe open but it is empty.
  for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;)
    held.append(buf, static_cast<std::size_t>(n));
  close(reader);
  // back() below needs at least one character.
  ASSERT_FALSE(held.empty());
  EXPECT_EQ(held.back(), '\n');
  int kept = static_cast<int>(std::count(held.begin(), held.end(), '\n'));
  // At least, not exactly: besides the 3,000 points, the opening of the scoreboard and the teams
  // have lines too. Every line must be either in the pipe or in the count.
  EXPECT_GE(kept + dropped, 3000);
  // Shows that the pipe really did fill up. At a little over 50 bytes a line, the usual 64 KiB of
  // a Linux pipe holds some 1,200 lines, which leaves well over 1,000 lost.
  EXPECT_GT(dropped, 1000);
}

TEST_F(OnAirTest, ALineCutShortByACrashStaysApartFromTheNextGame) {
  const std::string torn = "2026-03-01 19:02:11.250  12:4";
  // One whole line and then the torn one, with no newline at its end.
  WriteFile("game.log", "2026-03-01 19:02:10.000  12:40  clock started\n" + torn);
  StartServices(false, true, false);
  Play(kOpenBoard);
  std::istringstream in(ReadFile("game.log"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Two old lines and two new ones, for the scoreboard opened and the teams. Had the log simply
  // been appended to, the first new line would have run on from the torn one and there would be
  // three.
  ASSERT_EQ(lines.size(), 4u) << ReadFile("game.log");
  EXPECT_EQ(lines[1], torn);
  EXPECT_TRUE(std::regex_match(
      lines[2], std::regex(R"([-0-9]{10} [0-9:.]{12}  00:00\.0  scoreboard opened)")))
      << lines[2];
}

// A plain HTTP client reading the event stream.
struct Client {
  // Owned by the client and closed with it; tests that depend on the connection check that it is
  // not negative.
  int fd = -1;
  explicit Client(int port) : fd(testsupport::ConnectLoopback(port)) {}
  ~Client() {
    if (fd >= 0) ::close(fd);
  }
  // Sends in one write; these requests are short. The "!" is there because GCC warns about an
  // ignored result of write even behind a cast to void.
  void Send(const std::string& s) const { (void)!::write(fd, s.data(), s.size()); }
  // Reads until text arrives or 5 s pass.
  bool ReadUntil(std::string& acc, const std::string& text) const {
    // The caller keeps acc between calls, so text that came in along with an earlier match is
    // found without reading again. The short poll lets the deadline be checked about every 50 ms;
    // a closed connection or a read error ends the wait at once.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (acc.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) return false;
      acc.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }
};

// Text sources and the overlay set up before the game find the board from
// start-up: the option file's names, no points, the clock as it will open.
TEST_F(OnAirTest, TheBoardIsThereBeforeTheScoreboardOpens) {
  StartServices(true, false, true);
  // No "key s" here: the program stops at the main menu, so whatever the feed and the overlay show
  // was published without a scoreboard.
  auto run = Play("wait 7\nsettle\nscreen\n");
  ASSERT_TRUE(run.Last().Shows("MAIN MENU")) << run;
  EXPECT_EQ(Feed("home-name.txt"), "LIONS");
  EXPECT_EQ(Feed("visitors-name.txt"), "TIGERS");
  EXPECT_EQ(Feed("home.txt"), "0");
  EXPECT_EQ(Feed("visitors.txt"), "0");
  EXPECT_EQ(Feed("period.txt"), "1");
  EXPECT_EQ(Feed("clock.txt"), "00:00.0");
  EXPECT_NE(Feed("board.json").find("\"live\":false"), std::string::npos) << Feed("board.json");
  Client overlay(session.OverlayPort());
  ASSERT_GE(overlay.fd, 0);
  overlay.Send("GET /board.json HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
  std::string got;
  EXPECT_TRUE(overlay.ReadUntil(got, "\"home-name\":\"LIONS\"")) << got;
}

TEST_F(OnAirTest, TheEventStreamPushesEveryChangeAndRequestsChangeNothing) {
  StartServices(false, false, true);
  int port = session.OverlayPort();
  ASSERT_GT(port, 0);
  Client events(port);
  ASSERT_GE(events.fd, 0);
  events.Send("GET /events HTTP/1.1\r\nHost: localhost\r\n\r\n");
  std::string got;
  // Waiting for the reply and the first, empty board makes sure the stream is running before the
  // game starts, so no change can come too early for it.
  ASSERT_TRUE(events.ReadUntil(got, "text/event-stream")) << got;
  ASSERT_TRUE(events.ReadUntil(got, "data: {\"live\":false}")) << got;
  // A viewer that never reads, and a request that tries to change things.
  Client stalled(port);
  stalled.Send("GET /events HTTP/1.1\r\nHost: localhost\r\n\r\n");
  Client poster(port);
  poster.Send("POST /board.json HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2\r\n\r\n{}");
  std::string refused;
  // Any 4xx status will do.
  EXPECT_TRUE(poster.ReadUntil(refused, "HTTP/1.1 4")) << refused;
  Play(std::string(kOpenBoard) +
       "hold lshift\nwait 0.1\nrelease lshift\nwait 0.5\n"
       "key +\nwait 60\nkey -\nsettle\n");
  // The comma after the value keeps 10 or more from matching; the clock below is matched up to the
  // point, as its tenth may vary.
  EXPECT_TRUE(events.ReadUntil(got, "\"home\":1,")) << got;
  EXPECT_TRUE(events.ReadUntil(got, "\"clock\":\"01:00.")) << got;
  // The program ran in this process, so its last board can be read directly. A field added to or
  // taken from the board changes this number.
  EXPECT_EQ(pc::board::Current().fields.size(), 16u);
}

// Every board carries its number in the run and the time it was made; the
// stream sends a heartbeat with the last board's stamp every second, even
// while the board changes ten times a second.
TEST_F(OnAirTest, BoardsAreStampedAndAHeartbeatComesEverySecond) {
  StartServices(true, false, true);
  Client events(session.OverlayPort());
  ASSERT_GE(events.fd, 0);
  events.Send("GET /events HTTP/1.1\r\nHost: localhost\r\n\r\n");
  std::string got;
  ASSERT_TRUE(events.ReadUntil(got, "text/event-stream")) << got;
  // At 100 ms apart these last about 2.6 s, enough to span several heartbeats.
  constexpr int kBoards = 26;
  auto started = std::chrono::system_clock::now();
  for (int i = 0; i < kBoards; ++i) {
    // Published straight from the test, without the program. Boards are numbered from 1 while n
    // counts from 0, so the last has n 25 and seq 26.
    pc::board::Publish(true, {{"n", std::to_string(i), pc::board::Kind::kNumber, false}});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(events.ReadUntil(got, "\"n\":" + std::to_string(kBoards - 1) + "}")) << got;
  // The heartbeat after the last board names it.
  ASSERT_TRUE(events.ReadUntil(got, "data: {\"seq\":" + std::to_string(kBoards) + ",")) << got;
  // A board starts with "live" and a heartbeat with "seq", which keeps the two patterns, and the
  // wait above, from matching each other's messages. A heartbeat's made may be null.
  const std::regex board("data: \\{\"live\":true,\"seq\":([0-9]+),\"made\":\"([^\"]+)\",\"n\":");
  const std::regex beat(
      "event: heartbeat\ndata: \\{\"seq\":([0-9]+),\"made\":(null|\"[^\"]+\")\\}");
  const std::regex iso("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z");
  long last = 0;
  for (auto m = std::sregex_iterator(got.begin(), got.end(), board); m != std::sregex_iterator();
       ++m) {
    long seq = std::stol((*m)[1]);
    // Numbers must rise but may leave gaps; a board sent twice or out of order fails.
    EXPECT_GT(seq, last) << got;
    last = seq;
    EXPECT_TRUE(std::regex_match((*m)[2].str(), iso)) << (*m)[2];
  }
  EXPECT_EQ(last, kBoards);
  int beats = 0;
  for (auto m = std::sregex_iterator(got.begin(), got.end(), beat); m != std::sregex_iterator();
       ++m) {
    ++beats;
  }
  // 2.6 s of boards and the beat after them: a beat a second at least.
  EXPECT_GE(beats, 3) << got;
  // The feed's board.json has the same stamp; made is the wall time (UTC).
  session.Settle();
  std::smatch m;
  std::string json = Feed("board.json");
  ASSERT_TRUE(std::regex_search(json, m, std::regex("\"seq\":([0-9]+),\"made\":\"([^\"]+)\"")))
      << json;
  EXPECT_EQ(m[1], std::to_string(kBoards));
  // get_time stops after the seconds and leaves the milliseconds and the Z unread. timegm takes
  // the fields as UTC; mktime would shift them by the local time zone.
  std::tm made{};
  std::istringstream(m[2].str()) >> std::get_time(&made, "%Y-%m-%dT%H:%M:%S");
  auto madeAt = std::chrono::system_clock::from_time_t(timegm(&made));
  EXPECT_LE(std::chrono::abs(madeAt - started), std::chrono::seconds(10)) << m[2];
}

TEST_F(OnAirTest, SettingTheClockIsSeenPlaceByPlace) {
  StartServices(true, false, false);
  // F2 starts setting the clock, two steps left reach the minutes, and three times up makes 3. The
  // script ends there, still in the setting, so the file shows the time as it is being set. The
  // second game also presses Esc, and the time must stand.
  Play(std::string(kOpenBoard) + "key F2\nsettle\nkey Left Left Up Up Up\nsettle\n");
  EXPECT_EQ(Feed("clock.txt"), "03:00.0");
  Play(std::string(kOpenBoard) + "key F2\nsettle\nkey Left Left Up Up Up Esc\nsettle\n");
  std::istringstream in(ReadFile("feed/board.json"));
  EXPECT_NE(in.str().find("\"clock\":\"03:00.0\""), std::string::npos) << in.str();
}

// A viewer whose socket is full and never drained holds up a server
// thread, never the program: every change still goes out at once.
TEST_F(OnAirTest, AViewerThatNeverReadsHoldsNothingUp) {
  StartServices(false, false, true);
  int port = session.OverlayPort();
  Client stalled(port);
  // The system raises this to its own minimum, which is still small, so the connection fills up
  // early.
  int tiny = 1;
  ::setsockopt(stalled.fd, SOL_SOCKET, SO_RCVBUF, &tiny, sizeof tiny);
  stalled.Send("GET /events HTTP/1.1\r\nHost: localhost\r\n\r\n");
  const std::string bulk(8192, 'x');
  // 2,000 boards of 8 KiB are about 16 MB, all published while the stalled viewer reads nothing.
  // If publishing waited for that viewer, this loop would not end.
  for (int i = 0; i < 2000; ++i) {
    pc::board::Publish(true, {{"bulk", bulk, pc::board::Kind::kText, false},
                              {"n", std::to_string(i), pc::board::Kind::kNumber, false}});
  }
  Client reader(port);
  reader.Send("GET /board.json HTTP/1.1\r\nHost: localhost\r\n\r\n");
  std::string got;
  // The newest board, not one from a backlog. Only the start of the reply is printed on failure
  // because the bulk text is 8 KiB long.
  EXPECT_TRUE(reader.ReadUntil(got, "\"n\":1999}")) << got.substr(0, 200);
}

TEST(OnAirText, JsonEscapesAndConvertsTheCodePage) {
  pc::board::Board b;
  b.live = true;
  // Quote and backslash need escapes, and 0x81 is "ü" in code page 437, which is C3 BC in UTF-8.
  // Among the numbers, "12" goes out bare while "1e9" is quoted, although JSON would take it as a
  // number.
  b.fields = {{"name", "A\"B\\\x81", pc::board::Kind::kText, true},
              {"n", "12", pc::board::Kind::kNumber, false},
              {"bad", "1e9", pc::board::Kind::kNumber, false},
              {"f", "true", pc::board::Kind::kFlag, false}};
  EXPECT_EQ(host::onair::BoardJson(b),
            "{\"live\":true,\"name\":\"A\\\"B\\\\\xC3\xBC\",\"n\":12,\"bad\":\"1e9\",\"f\":true}");
}

TEST(OnAirOptions, ValuesAreCheckedAndTheOverlayStaysOnLoopbackUnlessAsked) {
  // taken says whether ParseOption recognises the argument as one of its own, ok whether it also
  // accepted the value without an error. "--feedx" is not taken, "--overlay=70000" is taken but
  // refused as no port goes beyond 65535. Address and port are compared only where ok is true; -1
  // is the port when no overlay was asked for, as with "--overlay-host" alone.
  struct Case {
    const char* arg;
    bool taken;
    bool ok;
    const char* address;
    int port;
  };
  const Case cases[] = {
      {"--overlay=8080", true, true, "127.0.0.1", 8080},
      {"--overlay=0.0.0.0:9000", true, true, "0.0.0.0", 9000},
      {"--overlay=[::1]:9001", true, true, "::1", 9001},
      {"--overlay=70000", true, false, "", 0},
      {"--overlay=x", true, false, "", 0},
      {"--overlay=", true, false, "", 0},
      {"--feed=", true, false, "", 0},
      {"--feedx", false, false, "", 0},
      {"--overlay-host=scoreboard.lan,Studio-2", true, true, "127.0.0.1", -1},
      {"--overlay-host=", true, false, "", 0},
      {"--overlay-host=a,,b", true, false, "", 0},
      {"--overlay-host=evil/name", true, false, "", 0},
      {"--overlay-host=a b", true, false, "", 0},
  };
  for (const auto& c : cases) {
    host::onair::OnAirOptions o;
    std::string error;
    EXPECT_EQ(host::onair::ParseOption(c.arg, o, error), c.taken) << c.arg;
    EXPECT_EQ(c.taken && error.empty(), c.ok) << c.arg << ": " << error;
    if (c.ok) {
      EXPECT_EQ(o.overlayAddress, c.address) << c.arg;
      EXPECT_EQ(o.overlayPort, c.port) << c.arg;
    }
  }
  host::onair::OnAirOptions o;
  std::string error;
  // Giving the option again adds to the list: two names and then one make three, in the order
  // given.
  ASSERT_TRUE(host::onair::ParseOption("--overlay-host=scoreboard.lan,studio", o, error));
  ASSERT_TRUE(host::onair::ParseOption("--overlay-host=tv", o, error));
  EXPECT_EQ(o.overlayHosts, (std::vector<std::string>{"scoreboard.lan", "studio", "tv"}));
}

// A log that names a link, a device or a folder is refused at the start,
// and nothing behind the name is written.
TEST_F(OnAirTest, TheLogIsOnlyAFileOrAPipe) {
  WriteFile("target.log", "kept\n");
  ASSERT_EQ(::symlink(Path("target.log").c_str(), Path("link.log").c_str()), 0);
  // Following this link would create absent.log, which the last check of the test would find.
  ASSERT_EQ(::symlink(Path("absent.log").c_str(), Path("dangling.log").c_str()), 0);
  std::filesystem::create_directory(Path("folder"));
  struct Case {
    std::string file;
    std::string says;
  };
  const std::vector<Case> cases = {
      {Path("link.log"), "it is a link"},
      {Path("dangling.log"), "it is a link"},
      {"/dev/null", "neither a file nor a pipe"},
      {Path("folder"), "cannot open the log"},
  };
  for (const Case& c : cases) {
    host::onair::OnAirOptions o;
    o.logFile = c.file;
    std::string error;
    host::onair::Session s;
    EXPECT_FALSE(host::onair::Start(o, s, error)) << c.file;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.file << ": " << error;
  }
  EXPECT_EQ(ReadFile("target.log"), "kept\n");
  EXPECT_FALSE(std::filesystem::exists(Path("absent.log")));
}

TEST_F(OnAirTest, ServicesThatCannotStartSaySo) {
  // A plain file used as a folder: nothing can be created beneath it, even by root, whom folder
  // permissions would not stop.
  WriteFile("plain", "x");
  host::onair::OnAirOptions o;
  o.feedDir = Path("plain/feed");
  std::string error;
  host::onair::Session s;
  EXPECT_FALSE(host::onair::Start(o, s, error));
  EXPECT_NE(error.find("feed folder"), std::string::npos) << error;
  // Cleared so that the log is the only service asked for and the error can only be about it.
  o = {};
  o.logFile = Path("plain/game.log");
  EXPECT_FALSE(host::onair::Start(o, s, error));
  EXPECT_NE(error.find("log"), std::string::npos) << error;
  StartServices(false, false, true);
  o = {};
  // The port the fixture's own overlay is listening on, so a second one cannot have it.
  o.overlayPort = session.OverlayPort();
  EXPECT_FALSE(host::onair::Start(o, s, error));
  EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

}  // namespace
