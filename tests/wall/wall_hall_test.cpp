// The wall against real brokers: courts appearing, changing, going away,
// stalling and sharing a prefix; a game closed on a real scoreboard kept
// in the results across a restart; halls bridged into a central broker;
// and what the wall refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/host/team_options.h"
#include "tests/support/driver.h"
#include "tests/wall/wall_harness.h"

namespace {

using namespace walltest;
using qvtest::Broker;

class WallHallTest : public qvtest::ScratchTest {
 protected:
  void SetUp() override {
    qvtest::ScratchTest::SetUp();
    QV_NEED_BROKER();
  }
  std::string Url(const Broker& b, const std::string& prefix = "hall") const {
    return "--mqtt=" + b.Url(prefix);
  }
  // The court simulator: count courts under prefix, more options after.
  bool Sim(Child& sim, const Broker& b, const std::string& tag, int count,
           std::vector<std::string> more = {}, int port = 0) {
    std::vector<std::string> argv = {QV_COURT_SIM, std::to_string(port ? port : b.port), "hall",
                                     std::to_string(count)};
    argv.insert(argv.end(), more.begin(), more.end());
    return sim.Start(argv, folder, tag) && sim.Says("ready\n");
  }
};

TEST_F(WallHallTest, TwentyCourtsEachChangeOnTheWallWithinASecond) {
  Broker broker(folder);
  ASSERT_TRUE(broker.Start());
  Wall wall;
  ASSERT_TRUE(wall.Start({Url(broker)}, folder)) << Slurp(wall.child.err);
  std::vector<std::unique_ptr<Court>> courts;
  for (int i = 1; i <= 20; ++i) {
    courts.push_back(std::make_unique<Court>(broker.port, "hall/court" + std::to_string(i),
                                             "id" + std::to_string(i)));
    ASSERT_TRUE(courts.back()->Ok());
    courts.back()->Board("HOME" + std::to_string(i), "AWAY" + std::to_string(i), 0, 0, false);
  }
  for (int i = 1; i <= 20; ++i) {
    ASSERT_TRUE(wall.Until("court" + std::to_string(i), {"\"state\":\"stopped\""}))
        << wall.Courts();
  }
  // Each court scores in turn: its board is on the wall within a second.
  for (int i = 1; i <= 20; ++i) {
    const std::string id = "court" + std::to_string(i);
    courts[static_cast<std::size_t>(i - 1)]->Board("HOME" + std::to_string(i),
                                                   "AWAY" + std::to_string(i), i, 2 * i);
    auto took =
        wall.Until(id, {"\"home\":\"" + std::to_string(i) + "\"",
                        "\"visitors\":\"" + std::to_string(2 * i) + "\"", "\"state\":\"live\""});
    ASSERT_TRUE(took) << wall.Court(id);
    EXPECT_LT(*took, 1s) << id;
  }
  // Sorted by name, numbers as numbers; the page is there too.
  const std::string all = wall.Courts();
  EXPECT_LT(all.find("\"court2\""), all.find("\"court10\""));
  const Reply page = Get(wall.port, "/");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<title>QVANE courts</title>"), std::string::npos);
  EXPECT_EQ(Get(wall.port, "/board.json").status, 404);  // the overlay's own routes are not here
  // A court that goes, comes back and is cleared needs nothing from anyone.
  courts[4].reset();
  ASSERT_TRUE(wall.Until("court5", {"\"state\":\"offline\""}));
  courts[4] = std::make_unique<Court>(broker.port, "hall/court5", "id5b");
  courts[4]->Board("BACK", "AGAIN", 1, 1);
  ASSERT_TRUE(wall.Until("court5", {"\"state\":\"live\"", "BACK"}));
  courts[4]->Publish("board", "");
  courts[4]->Publish("instance", "");
  courts[4]->Publish("status", "");
  const auto end = Clock::now() + 10s;
  while (!wall.Court("court5").empty() && Clock::now() < end) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(wall.Court("court5"), "");
  // The broker restarts (keeping what was retained): the wall tells it is
  // away, then is back by itself.
  broker.Stop();
  const auto away = Clock::now() + 10s;
  while (wall.Courts().find("\"broker\":\"lost the broker; reconnecting\"") == std::string::npos &&
         Clock::now() < away) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_NE(wall.Courts().find("\"broker\":\"lost the broker; reconnecting\""), std::string::npos)
      << wall.Courts();
  ASSERT_TRUE(broker.Start());
  const auto back = Clock::now() + 10s;
  while (wall.Courts().find("\"broker\":\"connected\"") == std::string::npos &&
         Clock::now() < back) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_NE(wall.Courts().find("\"broker\":\"connected\""), std::string::npos) << wall.Courts();
  EXPECT_NE(Slurp(wall.child.err).find("qvane-wall: connected to the broker again"),
            std::string::npos);
}

TEST_F(WallHallTest, AKilledCourtIsOfflineAStalledOneStale) {
  Broker broker(folder);
  ASSERT_TRUE(broker.Start());
  Wall wall;
  ASSERT_TRUE(wall.Start({Url(broker)}, folder));
  // Killed: the broker gives its will within its keep-alive grace (here the
  // system closes the connection at once).
  Child killed;
  ASSERT_TRUE(Sim(killed, broker, "killed", 1, {"--keepalive=5"}));
  ASSERT_TRUE(wall.Until("court1", {"\"state\":\"live\""}));
  killed.Stop(SIGKILL);
  auto offline = wall.Until("court1", {"\"state\":\"offline\""}, 10s);
  ASSERT_TRUE(offline) << wall.Court("court1");
  EXPECT_LT(*offline, 7500ms + 1s);  // 1.5 keep-alives, and the wall's own second
  // Stalled: its connection through a proxy that stops forwarding. Boards
  // and instance ids stop; online still, but stale after 10 s.
  Proxy proxy(broker.port);
  Child stalled;
  ASSERT_TRUE(Sim(stalled, broker, "stalled", 1, {"--first=2", "--keepalive=60"}, proxy.Port()));
  ASSERT_TRUE(wall.Until("court2", {"\"state\":\"live\""}));
  proxy.Pause();
  const auto paused = Clock::now();
  auto stale = wall.Until("court2", {"\"state\":\"stale\""}, 20s);
  ASSERT_TRUE(stale) << wall.Court("court2");
  EXPECT_GE(Clock::now() - paused, 10s);
  proxy.Resume();
  EXPECT_TRUE(wall.Until("court2", {"\"state\":\"live\""}, 5s)) << wall.Court("court2");
}

TEST_F(WallHallTest, TwoProgramsOnOnePrefixAreAConflict) {
  // The wall started before its broker waits for it.
  Broker broker(folder);
  broker.port = qvtest::FreePort();
  Wall wall;
  ASSERT_TRUE(wall.Start({Url(broker)}, folder));
  const auto told = Clock::now() + 10s;
  while (wall.Courts().find("\"broker\":\"cannot reach the broker at 127.0.0.1:") ==
             std::string::npos &&
         Clock::now() < told) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_NE(wall.Courts().find("\"broker\":\"cannot reach the broker at 127.0.0.1:"),
            std::string::npos)
      << wall.Courts();
  ASSERT_TRUE(broker.Start());
  Child first, second;
  ASSERT_TRUE(Sim(first, broker, "first", 1, {"--instance-every=1000"}));
  ASSERT_TRUE(wall.Until("court1", {"\"state\":\"live\""}));
  ASSERT_TRUE(Sim(second, broker, "second", 1, {"--instance-every=1000"}));
  EXPECT_TRUE(wall.Until("court1", {"\"state\":\"conflict\""}, 10s)) << wall.Court("court1");
  // The second one ends: it says offline, and the conflict is over.
  second.Stop();
  EXPECT_TRUE(wall.Until("court1", {"\"state\":\"offline\""}, 10s)) << wall.Court("court1");
}

// A real scoreboard plays a game and closes it: the result is in
// /results.csv and in the file, and still there after the wall restarts.
TEST_F(WallHallTest, AClosedGameIsAResultKeptAcrossRestarts) {
  Broker broker(folder);
  ASSERT_TRUE(broker.Start());
  WriteFile("TOVIK.OPT", qvtest::TeamOptionFile());
  WriteFile("courts.txt", "court7 Centre Court http://127.0.0.1:8090/report\n");
  const std::vector<std::string> args = {Url(broker), "--courts=courts.txt"};
  Wall wall;
  ASSERT_TRUE(wall.Start(args, folder));
  WriteFile("game.script",
            "wait 7\nkey s\nsettle\n"
            "hold lshift\nwait 0.1\nrelease lshift\nwait 1\n"
            "hold rshift\nwait 0.1\nrelease rshift\nwait 1\n"
            "hold lshift\nwait 0.1\nrelease lshift\nwait 1\n"
            "key Alt-X\nsettle\n");
  Child qvane;
  ASSERT_TRUE(qvane.Start({QV_QVANE_BINARY, "--host=headless", "--script=game.script",
                           "--mqtt=" + broker.Url("hall/court7")},
                          folder, "qvane", folder));
  ASSERT_EQ(qvane.Wait(20s), 0) << Slurp(qvane.err);
  ASSERT_TRUE(wall.Until("court7", {"\"state\":\"offline\"", "\"home\":\"2\""}))
      << wall.Court("court7");
  const std::string row = "Centre Court,";
  std::string csv;
  const auto end = Clock::now() + 10s;
  while ((csv = Get(wall.port, "/results.csv").body).find(row) == std::string::npos &&
         Clock::now() < end) {
    std::this_thread::sleep_for(20ms);
  }
  const std::regex line(
      "\r\n[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+Z,Centre Court,[^,]+,[^,]+,2,1,1,[0-9:.]+,"
      "http://127\\.0\\.0\\.1:8090/report\r\n");
  EXPECT_TRUE(std::regex_search(csv, line)) << csv;
  EXPECT_NE(wall.Courts().find("\"results\":[{\"closed\""), std::string::npos);
  ASSERT_EQ(wall.child.Stop(), 0) << Slurp(wall.child.err);
  EXPECT_EQ(ReadFile("results.csv"), csv);
  Wall again;
  ASSERT_TRUE(again.Start(args, folder, "again"));
  EXPECT_EQ(Get(again.port, "/results.csv").body, csv);
  // The court's last board, kept by the broker, is no new result.
  ASSERT_TRUE(again.Until("court7", {"\"state\":\"offline\""}));
  EXPECT_EQ(Get(again.port, "/results.csv").body, csv);
}

// Two halls, each with a broker of its own bridged into a central one:
// the wall on the central broker shows the courts of both.
TEST_F(WallHallTest, HallsBridgedIntoACentralBrokerShareOneWall) {
  std::filesystem::create_directories(Path("central"));
  std::filesystem::create_directories(Path("a"));
  std::filesystem::create_directories(Path("b"));
  Broker central(Path("central"));
  ASSERT_TRUE(central.Start());
  auto bridge = [&](const std::string& name) {
    return "connection " + name + "\naddress 127.0.0.1:" + std::to_string(central.port) +
           "\nremote_clientid bridge-" + name + "\ntopic hall/# out 1\n";
  };
  Broker a(Path("a"), bridge("a")), b(Path("b"), bridge("b"));
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());
  Wall wall;
  ASSERT_TRUE(wall.Start({Url(central)}, folder));
  Child hallA, hallB;
  ASSERT_TRUE(Sim(hallA, a, "hallA", 2, {"--first=1"}));
  ASSERT_TRUE(Sim(hallB, b, "hallB", 2, {"--first=3"}));
  for (const char* id : {"court1", "court2", "court3", "court4"}) {
    EXPECT_TRUE(wall.Until(id, {"\"state\":\"live\""})) << id << ": " << wall.Courts();
  }
  hallB.Stop();
  EXPECT_TRUE(wall.Until("court3", {"\"state\":\"offline\""})) << wall.Courts();
}

// The README's set-up: a login per court, an ACL that lets each write
// only its own topics and the wall read them all.
TEST_F(WallHallTest, PerCourtLoginsAndTheAclOfTheReadme) {
  const std::string passwords = Path("passwd");
  for (const auto& [user, password] : std::vector<std::pair<std::string, std::string>>{
           {"court1", "one"}, {"court2", "two"}, {"wall", "seen"}}) {
    const std::string command = "mosquitto_passwd " + std::string(user == "court1" ? "-c " : "") +
                                "-b '" + passwords + "' " + user + " " + password;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  WriteFile("acl", "pattern readwrite hall/%u/#\nuser wall\ntopic read hall/#\n");
  Broker broker(folder, "password_file " + passwords + "\nacl_file " + Path("acl") + "\n");
  ASSERT_TRUE(broker.Start());
  WriteFile("wall-password", "seen\n");
  Wall wall;
  ASSERT_TRUE(
      wall.Start({Url(broker), "--mqtt-user=wall", "--mqtt-password-file=wall-password"}, folder));
  Court one(broker.port, "hall/court1", "id1", "court1", "one");
  one.Board("LIONS", "TIGERS", 3, 1);
  // Court 2's login under court 1's prefix: the broker drops it.
  Court impostor(broker.port, "hall/court1", "id2", "court2", "two");
  impostor.Board("IMPOSTOR", "X", 99, 99);
  Court two(broker.port, "hall/court2", "id3", "court2", "two");
  two.Board("OWLS", "HAWKS", 0, 2);
  ASSERT_TRUE(wall.Until("court2", {"OWLS"}));
  EXPECT_NE(wall.Court("court1").find("LIONS"), std::string::npos) << wall.Court("court1");
  EXPECT_EQ(wall.Courts().find("IMPOSTOR"), std::string::npos) << wall.Courts();
  // The password from the environment logs in as well, and leaves the
  // wall's environment once read.
  ::setenv("QVANE_MQTT_PASSWORD", "seen", 1);
  Wall fromEnvironment;
  const bool started = fromEnvironment.Start({Url(broker), "--mqtt-user=wall"}, folder, "env");
  ::unsetenv("QVANE_MQTT_PASSWORD");
  ASSERT_TRUE(started);
  EXPECT_TRUE(fromEnvironment.Until("court2", {"OWLS"})) << fromEnvironment.Courts();
  std::ifstream environ("/proc/" + std::to_string(fromEnvironment.child.pid) + "/environ",
                        std::ios::binary);
  const std::string env((std::istreambuf_iterator<char>(environ)),
                        std::istreambuf_iterator<char>());
  EXPECT_FALSE(env.empty());
  EXPECT_EQ(env.find("QVANE_MQTT_PASSWORD"), std::string::npos);
  EXPECT_EQ(env.find("=seen"), std::string::npos);
  // Without the wall's login the broker refuses it: told, and on the page.
  Wall anonymous;
  ASSERT_TRUE(anonymous.Start({Url(broker)}, folder, "anonymous"));
  const auto end = Clock::now() + 10s;
  while (anonymous.Courts().find("refused") == std::string::npos && Clock::now() < end) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_NE(anonymous.Courts().find("\"broker\":\"the broker refused the connection"),
            std::string::npos)
      << anonymous.Courts();
  EXPECT_NE(Slurp(anonymous.child.err).find("qvane-wall: the broker refused the connection"),
            std::string::npos);
}

TEST_F(WallHallTest, BadOptionsAndFilesAreRefusedWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--mqtt=mqtt://127.0.0.1/a/#"}, 64, "qvane-wall: bad broker URL"},
      {{"--mqtt=127.0.0.1", "--port=nope"}, 64, "qvane-wall: --port takes"},
      {{"--mqtt=127.0.0.1", "--courts=none.txt"}, 65, "qvane-wall: cannot read the courts file"},
      {{"--mqtt=127.0.0.1", "--results=bad.csv"}, 65, "qvane-wall: bad.csv: it is not a results"},
      {{"--mqtt=127.0.0.1", "--mqtt-user=u", "--mqtt-password-file=none"},
       64,
       "qvane-wall: cannot read the password file 'none'"},
  };
  WriteFile("bad.csv", "not,a,results,file\n");
  for (const Case& c : cases) {
    Child wall;
    std::vector<std::string> argv = {QV_WALL_BINARY, "--port=0"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ASSERT_TRUE(wall.Start(argv, folder, "bad", folder));
    EXPECT_EQ(wall.Wait(), c.status) << c.err;
    const std::string err = Slurp(wall.err);
    EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(Slurp(wall.out), "");
  }
  EXPECT_EQ(ReadFile("bad.csv"), "not,a,results,file\n");
  // A port in use.
  Broker broker(folder);
  ASSERT_TRUE(broker.Start());
  Child wall;
  ASSERT_TRUE(wall.Start({QV_WALL_BINARY, "--port=" + std::to_string(broker.port), Url(broker)},
                         folder, "taken", folder));
  EXPECT_EQ(wall.Wait(), 64);
  EXPECT_NE(Slurp(wall.err).find("cannot listen on 127.0.0.1:"), std::string::npos);
}

}  // namespace
