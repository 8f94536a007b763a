// The control API against the real program: QVANE on a terminal of its
// own with --overlay and --control, scored from HTTP clients on 127.0.0.1.
// A hold renewed scores as a held Shift key does, one whose renewals stop
// scores no more, taps from many clients at once all count, and the token
// shows nowhere it must not.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "overlay_clients.h"
#include "pc/board.h"
#include "tests/host/team_options.h"
#include "tests/support/driver.h"

namespace {

namespace fs = std::filesystem;
using overlaytest::Ask;
using overlaytest::Body;
using overlaytest::Status;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A file that is missing or can't be opened reads as an empty string, so a caller that proves
// something absent must also check that it got any text.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The number held as "name":digits in the JSON text, or -1 when the name is absent or its value
// doesn't start with a digit, so a failed request never passes for a score of 0. The quotes around
// the name keep "home" from matching "home-name".
int Field(const std::string& json, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(json, m, std::regex("\"" + name + "\":(\\d+)"))) return -1;
  return std::stoi(m[1]);
}

class ControlProgramTest : public qvtest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // previousDir was taken when the fixture was constructed, before ScratchTest::SetUp ran; the
    // path is made absolute so that it holds from any directory.
    program = fs::absolute(fs::path(previousDir) / "QVANE");
    if (!fs::exists(program)) program = fs::current_path() / "QVANE";
    WriteFile("TOVIK.OPT", qvtest::TeamOptionFile(0));
    Launch();
  }
  void TearDown() override {
    // After a failed fork pid is still -1, and kill(-1) would signal every process the user may
    // signal.
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    // The reader is joined before its descriptor is closed, and before the fixture goes, since
    // destroying a joinable thread ends the whole test process. Its poll wakes every 50 ms, so it
    // sees the flag soon.
    reading = false;
    if (reader.joinable()) reader.join();
    if (master >= 0) ::close(master);
    ScratchTest::TearDown();
  }

  // QVANE on a pseudo terminal, past the pairing notice and the splash, on
  // the scoreboard.
  void Launch() {
    winsize ws{};
    ws.ws_row = 50;
    ws.ws_col = 100;
    const std::string data = Path("data");
    // In the parent, master is the terminal's near end: reads give what QVANE draws, writes are
    // its keystrokes.
    pid = ::forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setenv("XDG_DATA_HOME", data.c_str(), 1);
      ::setenv("TERM", "xterm", 1);
      const std::string exe = program.string();
      execl(exe.c_str(), "QVANE", "--host=term", "--overlay=0", "--control", "--log=game.log",
            "--feed=feed", static_cast<char*>(nullptr));
      // _exit, not exit, so that a child whose exec failed doesn't run the test process's own exit
      // handlers. The parent then sees the wait below run out.
      _exit(127);
    }
    // Drains the terminal all the time, or QVANE would block once the terminal's buffer was full.
    // Everything read is kept, since the start-up wait and the token test search it.
    reader = std::thread([this] {
      char buf[4096];
      while (reading) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        std::lock_guard lock(outputMutex);
        output.append(buf, static_cast<std::size_t>(n));
      }
    });
    const fs::path url = fs::path(data) / "qvane" / "pad-url.txt";
    ASSERT_TRUE(
        Until([&] { return fs::exists(url) && Output().find("Press a key") != std::string::npos; },
              std::chrono::seconds(10)))
        << Output();
    std::smatch m;
    const std::string text = ReadAll(url);
    // The port and the token are learned only here. From ":4100/pad#token=ab_1" the groups are
    // 4100 and ab_1.
    ASSERT_TRUE(std::regex_search(text, m, std::regex(":(\\d+)/pad#token=([A-Za-z0-9_-]+)")));
    port = std::stoi(m[1]);
    token = m[2];
    ASSERT_EQ(::write(master, "x", 1), 1);  // on past the notice
    // The first Enter may end the splash; the next opens the scoreboard.
    for (int i = 0; i < 6 && !Live(); ++i) {
      ASSERT_EQ(Status(Command(R"({"key":"enter"})")), 200);
      // Waits for the scoreboard before the loop sends another Enter, so that a slow start is less
      // likely to put a surplus Enter into the game.
      Until([&] { return Live(); }, milliseconds(1500));
    }
    ASSERT_TRUE(Live()) << BoardJson();
  }

  // Polls test every 20 ms. It is tried before the deadline is looked at, so it runs at least
  // once, and the wait can overrun by one sleep and one call.
  template <class Test>
  static bool Until(Test test, Clock::duration within) {
    const auto until = Clock::now() + within;
    while (!test()) {
      if (Clock::now() >= until) return false;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return true;
  }
  // A copy made under the lock, as the reader may be appending meanwhile.
  std::string Output() {
    std::lock_guard lock(outputMutex);
    return output;
  }
  // Returns the whole response, from which Status takes the code. It reads only port and token,
  // fixed once Launch is done, so several threads may call it at once.
  std::string Command(const std::string& body, int source = 1) const {
    return Ask(port,
               "POST /control HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                   "\r\nContent-Type: application/json\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body,
               source);
  }
  std::string BoardJson() const {
    return std::string(Body(
        Ask(port, "GET /board.json HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")));
  }
  bool Live() const { return BoardJson().find("\"live\":true") != std::string::npos; }
  int Home() const { return Field(BoardJson(), "home"); }
  int Visitors() const { return Field(BoardJson(), "visitors"); }

  // The points a left Shift held for seconds gives, as the headless driver
  // finds it with the same option file.
  static int HeldPoints(double seconds) {
    // Stays -1 if no live board is heard; otherwise the last live board's score stands. QVANE
    // itself runs in another process, so its boards don't reach this listener.
    int home = -1;
    const int id = pc::board::Listen(
        [&](const pc::board::Board& b) {
          for (const auto& f : b.fields) {
            if (f.name == "home" && b.live) home = std::stoi(f.value);
          }
        },
        nullptr);
    qvtest::Drive(&app::RunQvane, "wait 7\nkey s\nsettle\nhold lshift\nwait " +
                                      std::to_string(seconds) + "\nrelease lshift\nsettle\n");
    pc::board::Unlisten(id);
    return home;
  }

  fs::path program;
  std::string previousDir = fs::current_path().string();
  pid_t pid = -1;
  int master = -1;
  std::atomic<bool> reading{true};
  std::thread reader;
  std::mutex outputMutex;
  std::string output;
  int port = 0;
  std::string token;
};

TEST_F(ControlProgramTest, AHoldRenewedForTwoSecondsScoresAsAHeldShiftDoes) {
  const std::string down = R"({"key":"home","action":"down","device":"table","holder":"p1"})";
  const auto start = Clock::now();
  ASSERT_EQ(Status(Command(down)), 200);
  while (Clock::now() - start < milliseconds(2000)) {
    // Renewing every 200 ms stays well inside the 500 ms lease, even if one request is slow.
    std::this_thread::sleep_for(milliseconds(200));
    ASSERT_EQ(Status(Command(down)), 200);
  }
  ASSERT_EQ(Status(Command(R"({"key":"home","action":"up","device":"table","holder":"p1"})")), 200);
  // The time really held, replies included, rather than the nominal two seconds, is what the
  // headless run is given.
  const double held = std::chrono::duration<double>(Clock::now() - start).count();
  std::this_thread::sleep_for(milliseconds(300));
  const int scored = Home();
  const int expected = HeldPoints(held);
  // Keeps the comparison below from passing on two scores near zero.
  EXPECT_GE(expected, 10);
  EXPECT_NEAR(scored, expected, 2) << "held " << held << " s";
  EXPECT_EQ(Visitors(), 0);
  const std::string log = ReadFile("game.log");
  EXPECT_NE(log.find("pad 'table': home held"), std::string::npos) << log;
  EXPECT_NE(log.find("pad 'table': home released"), std::string::npos) << log;
}

TEST_F(ControlProgramTest, AHoldWhoseRenewalsStopIsLetGoAndScoresNoMore) {
  ASSERT_EQ(Status(Command(R"({"key":"visitors","action":"down","device":"referee 1"})")), 200);
  const auto start = Clock::now();
  // Let go within the lease (500 ms) and a little time to act on it.
  ASSERT_TRUE(Until([&] { return ReadFile("game.log").find("let go") != std::string::npos; },
                    std::chrono::seconds(2)));
  // The 500 ms lease plus 400 ms for the polling, the log and a busy machine.
  EXPECT_LT(Clock::now() - start, milliseconds(900));
  std::this_thread::sleep_for(milliseconds(100));
  const int after = Visitors();
  EXPECT_GE(after, 1);
  EXPECT_LE(after, HeldPoints(0.6));
  std::this_thread::sleep_for(milliseconds(1500));
  EXPECT_EQ(Visitors(), after) << "no more points once let go";
  EXPECT_NE(ReadFile("game.log").find("pad 'referee 1': visitors let go (not renewed)"),
            std::string::npos);
}

TEST_F(ControlProgramTest, TenClientsTappingAtOnceGetEveryPointTheySent) {
  std::vector<std::thread> clients;
  std::atomic<int> accepted{0};
  for (int i = 0; i < 10; ++i) {
    clients.emplace_back([&, i] {
      // Clients 0 to 5 tap for home and 6 to 9 for visitors, hence 6 and 4 below.
      const std::string body = i < 6 ? R"({"key":"home-tap"})" : R"({"key":"visitors-tap"})";
      accepted += Status(Command(body, 10 + i)) == 200;
    });
  }
  for (auto& c : clients) c.join();
  ASSERT_EQ(accepted, 10);
  // Taps come 0.6 s apart: ten take six seconds.
  EXPECT_TRUE(Until([&] { return Home() == 6 && Visitors() == 4; }, std::chrono::seconds(12)))
      << BoardJson();
  // Longer than the 0.6 s between taps, so a tap counted twice would show by now.
  std::this_thread::sleep_for(milliseconds(800));
  EXPECT_EQ(Home(), 6);
  EXPECT_EQ(Visitors(), 4);
}

TEST_F(ControlProgramTest, TheTokenIsNowhereButWhereThePadIsPaired) {
  ASSERT_EQ(Status(Command(R"({"key":"home-tap","device":"referee 1"})")), 200);
  ASSERT_EQ(Status(Command(R"({"key":"start"})")), 200);
  ASSERT_TRUE(Until([&] { return Home() == 1; }, std::chrono::seconds(3)))
      << BoardJson() << ReadFile("game.log");
  ASSERT_EQ(Status(Command(R"({"key":"stop"})")), 200);
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_EQ(Home(), 1) << "a tap right before the clock starts is one point";
  const std::string log = ReadFile("game.log");
  EXPECT_NE(log.find("pad 'referee 1': home +1"), std::string::npos) << log;
  EXPECT_NE(log.find("control: start"), std::string::npos) << log;
  EXPECT_EQ(log.find(token), std::string::npos);
  for (const auto& f : fs::directory_iterator(Path("feed"))) {
    EXPECT_EQ(ReadAll(f.path()).find(token), std::string::npos) << f.path();
  }
  for (const char* file : {"cmdline", "environ"}) {
    const std::string proc = ReadAll("/proc/" + std::to_string(pid) + "/" + file);
    // An unreadable file would hold no token either, and the next check would prove nothing.
    EXPECT_FALSE(proc.empty()) << file;
    EXPECT_EQ(proc.find(token), std::string::npos) << file;
  }
  // Titles the terminal was given (OSC 0 and 2).
  const std::string out = Output();
  // Captures a title up to the BEL or ESC that ends it: ESC ]2;abc BEL gives abc.
  std::regex title("\x1b\\][02];([^\x07\x1b]*)");
  int titles = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), title); it != std::sregex_iterator();
       ++it) {
    ++titles;
    EXPECT_EQ((*it)[1].str().find(token), std::string::npos) << (*it)[1].str();
  }
  // Without a title seen, the loop above would have checked nothing.
  EXPECT_GE(titles, 1);
  // Only the pairing notice before the full screen shows it, once.
  const auto first = out.find(token);
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(out.find(token, first + 1), std::string::npos);
}

}  // namespace
