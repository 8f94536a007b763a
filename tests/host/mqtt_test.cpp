// The board published to an MQTT broker, against a real broker the test
// starts itself, with the real program under the headless driver.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "app/options.h"
#include "app/program.h"
#include "host/onair/mqtt.h"
#include "host/onair/mqtt_topics.h"
#include "host/onair/onair.h"
#include "host/onair/trouble.h"
#include "pc/board.h"
#include "tests/host/mqtt_broker.h"
#include "tests/host/mqtt_fakes.h"
#include "tests/host/overlay_clients.h"
#include "tests/host/team_options.h"
#include "tests/support/driver.h"

namespace {

using qvtest::Broker;
using qvtest::Subscriber;

std::string OptionFile() { return qvtest::TeamOptionFile(); }

constexpr const char* kOpenBoard = "wait 7\nkey s\nsettle\n";
constexpr const char* kHome = "hold lshift\nwait 0.1\nrelease lshift\nwait 0.5\n";
constexpr const char* kVisitors = "hold rshift\nwait 0.1\nrelease rshift\nwait 0.5\n";
// Two points home, one for the visitors, period 2, the clock run 2 s.
const std::string kGame = std::string(kOpenBoard) + kHome + kHome + kVisitors +
                          "key p\nsettle\nkey +\nwait 2.05\nkey -\nsettle\nscreen\n";
const std::vector<std::string> kGameEvents = {
    "00:00.0  scoreboard opened",      "00:00.0  teams \"LIONS\" v \"TIGERS\"",
    "00:00.0  point home +1, 1-0",     "00:00.0  point home +1, 2-0",
    "00:00.0  point visitors +1, 2-1", "00:00.0  period 2",
    "00:00.0  clock started",          "00:02.0  clock stopped"};
const char* kFieldTopics[] = {"home",  "visitors", "home-name", "visitors-name",
                              "clock", "period",   "running",   "live"};

// An event's text without the wall time in front.
std::vector<std::string> EventTexts(const std::vector<std::string>& lines) {
  const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  (.*))");
  std::vector<std::string> out;
  for (const auto& l : lines) {
    std::smatch m;
    out.push_back(std::regex_match(l, m, line) ? std::string(m[1]) : "bad line: " + l);
  }
  return out;
}

class MqttTest : public qvtest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    QV_NEED_BROKER();
    WriteFile("TOVIK.OPT", OptionFile());
    host::onair::ResetTrouble();
  }
  void TearDown() override {
    host::onair::ResetTrouble();
    ScratchTest::TearDown();
  }
  void StartServices(host::onair::Session& s, const std::string& url, bool log = false) {
    host::onair::OnAirOptions o;
    o.mqtt.url = url;
    if (log) o.logFile = Path("game.log");
    std::string error;
    ASSERT_TRUE(host::onair::Start(o, s, error)) << error;
  }
  qvtest::Run Play(const std::string& script) { return qvtest::Drive(&app::RunQvane, script); }
  static bool WaitDelivered(const host::onair::Session& s) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!s.MqttDelivered()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  static std::vector<std::string> ToldMqtt() {
    std::vector<std::string> out;
    for (const auto& l : host::onair::TroubleLines()) {
      if (l.rfind("mqtt: ", 0) == 0) out.push_back(l);
    }
    return out;
  }
  // A certificate of its own for 127.0.0.1: cert.pem and key.pem.
  bool MakeCertificate() const {
    return std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                        "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                        Path("key.pem") + " -out " + Path("cert.pem") + " 2>/dev/null")
                           .c_str()) == 0;
  }
  // Runs the program binary headless with the arguments; stdout and stderr.
  using Answer = qvtest::CommandResult;
  // Waits up to 20 s for the title's trouble to hold text.
  static bool WaitTitle(const std::string& text) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (host::onair::TroubleTitle().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  Answer RunBinary(const std::string& args, const std::string& tag) const {
    return RunCommand(std::string(QV_QVANE_BINARY) + " --host=headless " + args, tag);
  }
};

TEST_F(MqttTest, FieldsBoardAndEventsReachASubscriberAndStayRetained) {
  Broker broker(folder);
  ASSERT_TRUE(broker.Start());
  Subscriber live(broker.port, "qvane/#");
  ASSERT_TRUE(live.Ok());
  {
    host::onair::Session s;
    StartServices(s, broker.Url(), true);
    ASSERT_TRUE(live.WaitForMessage("qvane/status", "online"));
    auto run = Play(kGame);
    ASSERT_TRUE(run.stopped) << run;
    ASSERT_TRUE(WaitDelivered(s));
  }  // the clean end
  ASSERT_TRUE(live.WaitForMessage("qvane/status", "offline"));
  // Every event, in order, as the game log has them.
  auto events = live.Payloads("qvane/event");
  EXPECT_EQ(EventTexts(events), kGameEvents);
  std::istringstream log(ReadFile("game.log"));
  std::vector<std::string> logLines;
  for (std::string l; std::getline(log, l);) logLines.push_back(l);
  EXPECT_EQ(EventTexts(logLines), kGameEvents);
  // A field goes out only when it changed.
  for (const char* topic : kFieldTopics) {
    auto values = live.Payloads(std::string("qvane/") + topic);
    ASSERT_FALSE(values.empty()) << topic;
    for (std::size_t i = 1; i < values.size(); ++i) {
      EXPECT_NE(values[i], values[i - 1]) << topic << " sent twice";
    }
  }
  EXPECT_EQ(live.Payloads("qvane/home-name"), std::vector<std::string>{"LIONS"});
  // A subscriber that comes later gets the last board and fields, retained,
  // and no events.
  Subscriber later(broker.port, "qvane/#");
  ASSERT_TRUE(later.WaitFor([](const std::vector<qvtest::Got>& got) { return got.size() >= 11; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // anything more would come now
  std::map<std::string, std::string> retained;
  for (const auto& g : later.All()) {
    EXPECT_TRUE(g.retained) << g.topic;
    retained[g.topic] = g.payload;
  }
  EXPECT_EQ(retained.size(), 11u);
  EXPECT_TRUE(std::regex_match(retained["qvane/instance"], std::regex("[0-9a-f]{32}")))
      << retained["qvane/instance"];
  EXPECT_EQ(retained["qvane/home"], "2");
  EXPECT_EQ(retained["qvane/visitors"], "1");
  EXPECT_EQ(retained["qvane/home-name"], "LIONS");
  EXPECT_EQ(retained["qvane/visitors-name"], "TIGERS");
  EXPECT_EQ(retained["qvane/period"], "2");
  EXPECT_EQ(retained["qvane/running"], "false");
  EXPECT_EQ(retained["qvane/live"], "true");
  EXPECT_TRUE(std::regex_match(retained["qvane/clock"], std::regex("00:02\\.[0-9]")))
      << retained["qvane/clock"];
  EXPECT_EQ(retained["qvane/status"], "offline");
  for (const char* part : {"\"live\":true", "\"home\":2,", "\"visitors\":1,", "\"period\":2,",
                           "\"home-name\":\"LIONS\"", "\"running\":false"}) {
    EXPECT_NE(retained["qvane/board"].find(part), std::string::npos)
        << part << " in " << retained["qvane/board"];
  }
  EXPECT_TRUE(ToldMqtt().empty());
}

// The broker goes away after the period change and comes back after the
// clock stopped: the game plays on as without a broker, and the subscriber
// ends with every event in order and the board as it is.
TEST_F(MqttTest, ABrokerThatGoesAwayMidGameMissesNothing) {
  auto bare = Play(kGame);
  Broker broker(folder);
  ASSERT_TRUE(broker.Start());
  Subscriber sub(broker.port, "qvane/#", "qvane-test-subscriber");
  ASSERT_TRUE(sub.Ok());
  host::onair::Session s;
  StartServices(s, broker.Url());
  ASSERT_TRUE(sub.WaitForMessage("qvane/status", "online"));
  bool stopped = false, restarted = false;
  int hook = pc::board::Listen(nullptr, [&](const pc::board::Board&, std::string_view text) {
    if (text.find("period 2") != std::string_view::npos) {
      stopped = WaitDelivered(s);  // so nothing is in flight when it goes
      broker.Stop();
      // Long enough for the loss to be seen and a reconnect to fail.
      std::this_thread::sleep_for(std::chrono::seconds(3));
    }
    if (text.find("clock stopped") != std::string_view::npos) restarted = broker.Start();
  });
  auto run = Play(kGame);
  pc::board::Unlisten(hook);
  ASSERT_TRUE(stopped && restarted);
  EXPECT_EQ(run.out, bare.out);  // every screen, the game clock with it
  // Reconnected after its pause, it sends what happened meanwhile. The
  // broker itself may send the subscriber again what it had not yet
  // acknowledged when the broker stopped (a second copy, as QoS 1 allows).
  auto events = [](const std::vector<qvtest::Got>& got) {
    std::vector<std::string> once;
    for (const auto& g : got) {
      if (g.topic == "qvane/event" &&
          std::find(once.begin(), once.end(), g.payload) == once.end()) {
        once.push_back(g.payload);
      }
    }
    return EventTexts(once);
  };
  sub.WaitFor([&](const std::vector<qvtest::Got>& got) {
    return events(got).size() >= kGameEvents.size();
  });
  EXPECT_EQ(events(sub.All()), kGameEvents);
  // The broker keeps the board as it is now.
  ASSERT_TRUE(WaitDelivered(s));
  Subscriber later(broker.port, "qvane/#");
  ASSERT_TRUE(later.WaitFor([](const std::vector<qvtest::Got>& got) { return got.size() >= 10; }));
  EXPECT_EQ(later.Last("qvane/home"), "2");
  EXPECT_EQ(later.Last("qvane/period"), "2");
  EXPECT_EQ(later.Last("qvane/running"), "false");
  EXPECT_NE(later.Last("qvane/board").find("\"visitors\":1,"), std::string::npos);
  EXPECT_EQ(later.Last("qvane/status"), "online");
  auto told = ToldMqtt();
  ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
  EXPECT_NE(told[0].find("lost the broker"), std::string::npos) << told[0];
}

// Broker away when the game starts: 1,005 events while it is down; once it
// is up the subscriber gets one message about the 5 dropped and the last
// 1,000 in order. The subscriber's session was made before the broker went,
// so the broker keeps for it what comes before it is back itself.
TEST_F(MqttTest, EventsQueueBoundedWhileTheBrokerIsAway) {
  Broker broker(folder, "max_queued_messages 2000\n");
  ASSERT_TRUE(broker.Start());
  const int port = broker.port;
  Subscriber sub(port, "court/event", "qvane-test-queue");
  ASSERT_TRUE(sub.Ok());
  broker.Stop();
  host::onair::MqttHandle h;
  host::onair::MqttOptions o;
  o.url = broker.Url("court");
  std::string error;
  ASSERT_TRUE(host::onair::StartMqtt(h, o, error)) << error;
  for (int i = 0; i < 1005; ++i) host::onair::MqttEvent(h, "event " + std::to_string(i));
  ASSERT_TRUE(broker.Start());
  ASSERT_EQ(broker.port, port) << "the broker came back on another port";
  ASSERT_TRUE(sub.WaitFor([](const std::vector<qvtest::Got>& got) { return got.size() >= 1001; }))
      << sub.All().size();
  auto texts = EventTexts(sub.Payloads("court/event"));
  ASSERT_EQ(texts.size(), 1001u);
  EXPECT_EQ(texts[0], "5 earlier events were dropped while the broker was away");
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(texts[1 + i], "event " + std::to_string(i + 5));
  auto told = ToldMqtt();
  ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
  EXPECT_NE(told[0].find("cannot reach the broker at 127.0.0.1:" + std::to_string(broker.port)),
            std::string::npos)
      << told[0];
}

// No broker at all: the game plays and ends as without one, soon.
TEST_F(MqttTest, WithoutABrokerTheGameEndsAsWithoutOne) {
  auto bare = Play(kGame + "key Alt-X\nsettle\nscreen\n");
  std::chrono::steady_clock::time_point end;
  {
    host::onair::Session s;
    StartServices(s, "127.0.0.1:" + std::to_string(qvtest::FreePort()));
    auto run = Play(kGame + "key Alt-X\nsettle\nscreen\n");
    EXPECT_EQ(run.out, bare.out);
    end = std::chrono::steady_clock::now();
  }
  // The end waits at most 2 s; a hang would be far longer.
  EXPECT_LT(std::chrono::steady_clock::now() - end, std::chrono::seconds(5));
  auto told = ToldMqtt();
  ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
  EXPECT_TRUE(std::regex_match(told[0],
                               std::regex("mqtt: cannot reach the broker at 127\\.0\\.0\\.1:[0-9]+ "
                                          "\\(Connection refused\\), 9 events not delivered")))
      << told[0];
}

// A broker that takes the connection and then answers nothing (stopped):
// the game plays as without it, and the end waits only its 2 s.
TEST_F(MqttTest, AStalledBrokerHoldsNothingUp) {
  auto bare = Play(kGame);
  Broker broker(folder);
  ASSERT_TRUE(broker.Start());
  ::kill(broker.pid, SIGSTOP);
  std::chrono::steady_clock::time_point end;
  {
    host::onair::Session s;
    StartServices(s, broker.Url());
    auto run = Play(kGame);
    EXPECT_EQ(run.out, bare.out);
    end = std::chrono::steady_clock::now();
  }
  // The end alone is bounded: the game's own time under load is not.
  EXPECT_LT(std::chrono::steady_clock::now() - end, std::chrono::seconds(5));
  ::kill(broker.pid, SIGCONT);
  auto told = ToldMqtt();
  ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
  EXPECT_NE(told[0].find("did not confirm everything at the end, 8 events not delivered"),
            std::string::npos)
      << told[0];
}

// Beside the overlay, on its thread: an event viewer follows the whole game
// whether the broker takes everything or has stopped answering; the broker
// that answers gets every event and, after the viewers were let go at the
// end, "offline".
TEST_F(MqttTest, BesideTheOverlayABrokerNeverHoldsUpTheViewers) {
  for (const bool stalled : {false, true}) {
    SCOPED_TRACE(stalled ? "stalled broker" : "broker");
    host::onair::ResetTrouble();
    Broker broker(folder);
    ASSERT_TRUE(broker.Start());
    Subscriber live(broker.port, "qvane/#");
    ASSERT_TRUE(live.Ok());
    if (stalled) ::kill(broker.pid, SIGSTOP);
    std::string stream;
    std::chrono::steady_clock::time_point end;
    {
      host::onair::Session s;
      host::onair::OnAirOptions o;
      o.mqtt.url = broker.Url();
      o.overlayPort = 0;
      std::string error;
      ASSERT_TRUE(host::onair::Start(o, s, error)) << error;
      if (!stalled) {
        ASSERT_TRUE(live.WaitForMessage("qvane/status", "online"));
      }
      const int viewer = overlaytest::Connect(s.OverlayPort());
      ASSERT_GE(viewer, 0);
      overlaytest::SendSome(viewer, "GET /events HTTP/1.1\r\nHost: localhost\r\n\r\n");
      auto run = Play(kGame);
      ASSERT_TRUE(run.stopped) << run;
      // Until the last board the stream gave is the game's end.
      const auto ended = [&] {
        const auto at = stream.rfind("data: {\"live\"");
        return at != std::string::npos && stream.find("\"period\":2,", at) != std::string::npos &&
               stream.find("\"running\":false", at) != std::string::npos;
      };
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!ended() && std::chrono::steady_clock::now() < until) {
        std::string more;
        overlaytest::ReadUntil(viewer, more, "\n\n", std::chrono::milliseconds(100));
        stream += more;
      }
      EXPECT_TRUE(ended()) << stream;
      ::close(viewer);
      if (!stalled) {
        ASSERT_TRUE(WaitDelivered(s));
      }
      end = std::chrono::steady_clock::now();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - end, std::chrono::seconds(5));
    for (const char* part : {"\"home\":2,", "\"visitors\":1,"}) {
      EXPECT_NE(stream.find(part, stream.rfind("data: {\"live\"")), std::string::npos) << part;
    }
    if (stalled) {
      ::kill(broker.pid, SIGCONT);
      continue;
    }
    ASSERT_TRUE(live.WaitForMessage("qvane/status", "offline"));
    EXPECT_EQ(EventTexts(live.Payloads("qvane/event")), kGameEvents);
    EXPECT_EQ(live.Last("qvane/home"), "2");
    EXPECT_TRUE(ToldMqtt().empty());
  }
}

TEST_F(MqttTest, TwoCourtsOnOneBroker) {
  Broker broker(folder);
  ASSERT_TRUE(broker.Start());
  Subscriber sub(broker.port, "qvane/#");
  WriteFile("court1.script", std::string(kOpenBoard) + kHome);
  WriteFile("court2.script", std::string(kOpenBoard) + kVisitors + kVisitors + "key p\nsettle\n");
  Answer a, b;
  std::thread one([&] {
    a = RunBinary("--script=" + Path("court1.script") + " --mqtt=" + broker.Url("qvane/court1"),
                  "1");
  });
  std::thread two([&] {
    b = RunBinary("--script=" + Path("court2.script") + " --mqtt=" + broker.Url("qvane/court2"),
                  "2");
  });
  one.join();
  two.join();
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.err + b.err, "");
  ASSERT_TRUE(sub.WaitForMessage("qvane/court1/status", "offline"));
  ASSERT_TRUE(sub.WaitForMessage("qvane/court2/status", "offline"));
  EXPECT_EQ(sub.Last("qvane/court1/home"), "1");
  EXPECT_EQ(sub.Last("qvane/court1/visitors"), "0");
  EXPECT_EQ(sub.Last("qvane/court2/home"), "0");
  EXPECT_EQ(sub.Last("qvane/court2/visitors"), "2");
  EXPECT_EQ(sub.Last("qvane/court2/period"), "2");
  EXPECT_EQ(EventTexts(sub.Payloads("qvane/court1/event")),
            (std::vector<std::string>{"00:00.0  scoreboard opened",
                                      "00:00.0  teams \"LIONS\" v \"TIGERS\"",
                                      "00:00.0  point home +1, 1-0"}));
}

TEST_F(MqttTest, TheLoginTakesThePasswordFromAFileOrTheEnvironment) {
  const std::string secret = "s3cret-word";
  // The broker's password file, made by its own tool.
  std::string tool = qvtest::BrokerProgram() + "_passwd";
  if (::access(tool.c_str(), X_OK) != 0) tool = "mosquitto_passwd";
  ASSERT_EQ(std::system((tool + " -b -c " + Path("passwords") + " scorer " + secret).c_str()), 0);
  Broker broker(folder, "allow_anonymous false\npassword_file " + Path("passwords") + "\n");
  ASSERT_TRUE(broker.Start());
  WriteFile("right", secret + "\n");
  WriteFile("wrong", "guess\n");
  WriteFile("game.script", std::string(kOpenBoard) + kHome);
  const std::string common =
      "--script=" + Path("game.script") + " --mqtt=" + broker.Url() + " --mqtt-user=scorer";
  {
    Subscriber sub(broker.port, "qvane/#");  // refused: anonymous
    EXPECT_FALSE(sub.Ok());
  }
  Answer right = RunBinary(common + " --mqtt-password-file=" + Path("right"), "right");
  EXPECT_EQ(right.status, 0);
  EXPECT_EQ(right.err, "");
  Answer env = RunBinary(common, "env");  // QVANE_MQTT_PASSWORD, set below for this run only
  EXPECT_NE(env.err.find("refused the connection"), std::string::npos) << env.err;
  ::setenv("QVANE_MQTT_PASSWORD", secret.c_str(), 1);
  env = RunBinary(common, "env");
  ::unsetenv("QVANE_MQTT_PASSWORD");
  EXPECT_EQ(env.err, "");
  Answer wrong = RunBinary(common + " --mqtt-password-file=" + Path("wrong"), "wrong");
  EXPECT_EQ(wrong.status, host::onair::kMqttLostStatus);  // the game went on, unpublished
  EXPECT_NE(wrong.out.find("--- stopped"), std::string::npos) << wrong.out;
  EXPECT_EQ(wrong.err.rfind(std::string(QV_QVANE_BINARY) + ": mqtt: the broker at 127.0.0.1:", 0),
            0u)
      << wrong.err;
  EXPECT_TRUE(wrong.err.find("not authorised") != std::string::npos ||
              wrong.err.find("bad user name or password") != std::string::npos)
      << wrong.err;
  EXPECT_EQ(wrong.err.find("guess"), std::string::npos);
  // Told once, though the client tried again.
  EXPECT_EQ(wrong.err.find("refused"), wrong.err.rfind("refused")) << wrong.err;
}

TEST_F(MqttTest, DiscoveryMakesOneDeviceOfSixSensors) {
  Broker broker(folder);
  ASSERT_TRUE(broker.Start());
  host::onair::OnAirOptions o;
  o.mqtt.url = broker.Url("qvane/court 1");
  o.mqtt.discovery = true;
  o.mqtt.version = "9.9";
  {
    host::onair::Session s;
    std::string error;
    ASSERT_TRUE(host::onair::Start(o, s, error));
    Play(std::string(kOpenBoard) + kHome);
  }
  // Retained, so the home-automation server finds them whenever it starts.
  Subscriber sub(broker.port, "homeassistant/#");
  ASSERT_TRUE(sub.WaitFor([](const std::vector<qvtest::Got>& got) { return got.size() >= 6; }));
  std::set<std::string> states, ids;
  const std::regex config(R"(homeassistant/sensor/qvane_court_1/[a-z_]+/config)");
  const std::regex stateTopic(R"re("state_topic":"([^"]+)")re"),
      uniqueId(R"re("unique_id":"([^"]+)")re");
  for (const auto& g : sub.All()) {
    EXPECT_TRUE(std::regex_match(g.topic, config)) << g.topic;
    EXPECT_TRUE(g.retained) << g.topic;
    EXPECT_NE(g.payload.find("\"availability_topic\":\"qvane/court 1/status\""), std::string::npos)
        << g.payload;
    EXPECT_NE(g.payload.find(
                  "\"device\":{\"identifiers\":[\"qvane_court_1\"],\"name\":\"qvane/court 1\""),
              std::string::npos)
        << g.payload;
    EXPECT_NE(g.payload.find("\"sw_version\":\"9.9\"},\"origin\":{\"name\":\"QVANE\","
                             "\"sw_version\":\"9.9\"}"),
              std::string::npos)
        << g.payload;
    // Scores are measurements (their history is a graph); the clock,
    // which changes every tenth, is off until asked for.
    const bool score = g.topic.find("/home/") != std::string::npos ||
                       g.topic.find("/visitors/") != std::string::npos;
    EXPECT_EQ(g.payload.find("\"state_class\":\"measurement\"") != std::string::npos, score)
        << g.payload;
    const bool clock = g.topic.find("/clock/") != std::string::npos;
    EXPECT_EQ(g.payload.find("\"enabled_by_default\":false") != std::string::npos, clock)
        << g.payload;
    std::smatch m;
    if (std::regex_search(g.payload, m, stateTopic)) states.insert(m[1]);
    if (std::regex_search(g.payload, m, uniqueId)) ids.insert(m[1]);
  }
  EXPECT_EQ(states, (std::set<std::string>{"qvane/court 1/home", "qvane/court 1/visitors",
                                           "qvane/court 1/home-name", "qvane/court 1/visitors-name",
                                           "qvane/court 1/clock", "qvane/court 1/period"}));
  EXPECT_EQ(ids.size(), 6u);
}

// mqtts:// checks the broker's certificate: against --mqtt-cafile it
// passes, against the system's certificates a certificate of its own fails.
TEST_F(MqttTest, MqttsChecksTheBrokersCertificate) {
  ASSERT_TRUE(MakeCertificate());
  Broker broker(folder, "certfile " + Path("cert.pem") + "\nkeyfile " + Path("key.pem") + "\n");
  ASSERT_TRUE(broker.Start());
  WriteFile("game.script", std::string(kOpenBoard) + kHome);
  const std::string url = "--script=" + Path("game.script") +
                          " --mqtt=mqtts://127.0.0.1:" + std::to_string(broker.port) + "/tls";
  Answer trusted = RunBinary(url + " --mqtt-cafile=" + Path("cert.pem"), "trusted");
  EXPECT_EQ(trusted.status, 0);
  EXPECT_EQ(trusted.err, "");
  Answer untrusted = RunBinary(url, "untrusted");
  EXPECT_EQ(untrusted.status, host::onair::kMqttLostStatus);
  EXPECT_NE(untrusted.err.find(": mqtt: the TLS check of the broker at 127.0.0.1:"),
            std::string::npos)
      << untrusted.err;
  EXPECT_NE(untrusted.err.find("certificate verify failed"), std::string::npos) << untrusted.err;
}

// Over TLS, far more events than may wait for acknowledgements at once:
// the client reads them through the TLS layer as they come, every event
// arrives in order and the end is clean. The subscriber uses a plain port.
TEST_F(MqttTest, OverTlsManyEventsArriveInOrderAndTheEndIsClean) {
  ASSERT_TRUE(MakeCertificate());
  const int plain = qvtest::FreePort();
  Broker broker(folder, "certfile " + Path("cert.pem") + "\nkeyfile " + Path("key.pem") +
                            "\nlistener " + std::to_string(plain) + " 127.0.0.1\n");
  ASSERT_TRUE(broker.Start());
  Subscriber sub(plain, "tls/#");
  ASSERT_TRUE(sub.Ok());
  constexpr int kEvents = 300;
  {
    host::onair::MqttHandle h;
    host::onair::MqttOptions o;
    o.url = "mqtts://127.0.0.1:" + std::to_string(broker.port) + "/tls";
    o.caFile = Path("cert.pem");
    std::string error;
    ASSERT_TRUE(host::onair::StartMqtt(h, o, error)) << error;
    for (int i = 0; i < kEvents; ++i) {
      host::onair::MqttEvent(h, "event " + std::to_string(i));
      if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(sub.WaitFor([&](const std::vector<qvtest::Got>& got) {
      return got.size() >= kEvents + 1;  // and "online"
    }));
  }
  ASSERT_TRUE(sub.WaitForMessage("tls/status", "offline"));
  auto texts = EventTexts(sub.Payloads("tls/event"));
  ASSERT_EQ(texts.size(), std::size_t{kEvents});
  for (int i = 0; i < kEvents; ++i) ASSERT_EQ(texts[i], "event " + std::to_string(i));
  EXPECT_EQ(ToldMqtt(), std::vector<std::string>{});
}

// The broker's ACL lets the court write only its status: every other
// publish comes back refused with its reason, in the title at once, in the
// end line, and the exit status says data were lost.
TEST_F(MqttTest, PublishesTheAclRefusesAreToldAndTheExitStatusSaysSo) {
  WriteFile("acl", "topic readwrite court/status\n");
  Broker broker(folder, "acl_file " + Path("acl") + "\n");
  ASSERT_TRUE(broker.Start());
  {
    host::onair::Session s;
    StartServices(s, broker.Url("court"));
    Play(std::string(kOpenBoard) + kHome);
    EXPECT_TRUE(WaitTitle("mqtt: the broker at 127.0.0.1:" + std::to_string(broker.port) +
                          " refuses what it is sent (not authorised, court/"))
        << host::onair::TroubleTitle();
  }
  WriteFile("game.script", std::string(kOpenBoard) + kHome);
  Answer a = RunBinary("--script=" + Path("game.script") + " --mqtt=" + broker.Url("court"), "acl");
  EXPECT_EQ(a.status, host::onair::kMqttLostStatus);
  EXPECT_NE(a.out.find("--- stopped"), std::string::npos);  // the game went on
  EXPECT_TRUE(
      std::regex_search(a.err, std::regex(": mqtt: the broker at 127\\.0\\.0\\.1:[0-9]+ "
                                          "refused [0-9]+ messages \\(not authorised, "
                                          "court/[a-z]+\\), [0-9]+ events not delivered\n")))
      << a.err;
}

// Two programs on one prefix: each sees the other's instance id and says
// so in its title (the second one here a program of its own, which tells
// it at its end).
TEST_F(MqttTest, TwoProgramsOnOnePrefixBothTellTheConflict) {
  Broker broker(folder);
  ASSERT_TRUE(broker.Start());
  Subscriber sub(broker.port, "hall/court1/status");
  host::onair::MqttHandle h;
  host::onair::MqttOptions o;
  o.url = broker.Url("hall/court1");
  std::string error;
  ASSERT_TRUE(host::onair::StartMqtt(h, o, error)) << error;
  qvtest::Child other;
  ASSERT_TRUE(other.Start({QV_QVANE_BINARY, "--script=-", "--mqtt=" + broker.Url("hall/court1")},
                          {}, Path("other.out"), Path("other.err")));
  other.Send(kOpenBoard);
  EXPECT_TRUE(WaitTitle("another program publishes under 'hall/court1'"))
      << host::onair::TroubleTitle();
  // The other hears this one's id within 5 s of its connect.
  std::this_thread::sleep_for(std::chrono::milliseconds(5500));
  EXPECT_EQ(other.Finish(), 0);
  EXPECT_NE(ReadFile("other.err").find(": mqtt: another program publishes under 'hall/court1'"),
            std::string::npos)
      << ReadFile("other.err");
}

// A plain connection to a TLS listener is told as that, not as a broker
// that cannot be reached.
TEST_F(MqttTest, APlainConnectionToATlsPortIsToldAsThat) {
  ASSERT_TRUE(MakeCertificate());
  Broker broker(folder, "certfile " + Path("cert.pem") + "\nkeyfile " + Path("key.pem") + "\n");
  ASSERT_TRUE(broker.Start());
  host::onair::MqttHandle h;
  host::onair::MqttOptions o;
  o.url = broker.Url("court");
  std::string error;
  ASSERT_TRUE(host::onair::StartMqtt(h, o, error)) << error;
  EXPECT_TRUE(WaitTitle("mqtt: the broker's port 127.0.0.1:" + std::to_string(broker.port) +
                        " speaks TLS: use mqtts://"))
      << host::onair::TroubleTitle();
}

// A broker that takes the connection and never answers: the attempt ends
// at its own deadline, told as that.
TEST_F(MqttTest, ABrokerThatNeverAnswersIsToldAtTheConnectDeadline) {
  qvtest::FakeBroker silent(nullptr, false);  // connections wait unaccepted
  host::onair::MqttHandle h;
  host::onair::MqttOptions o;
  o.url = silent.Url("court");
  o.connectTimeout = std::chrono::seconds(1);
  std::string error;
  ASSERT_TRUE(host::onair::StartMqtt(h, o, error)) << error;
  EXPECT_TRUE(WaitTitle("mqtt: the broker at 127.0.0.1:" + std::to_string(silent.port) +
                        " did not answer within 1 s"))
      << host::onair::TroubleTitle();
}

// A broker that accepts the connection and then acknowledges nothing: after
// 10 s that is trouble in the title, before the end.
TEST_F(MqttTest, ABrokerThatAcknowledgesNothingIsToldAfterTenSeconds) {
  qvtest::FakeBroker deaf([](int fd, const std::atomic<bool>& stop) {
    char buffer[4096];
    if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
    const unsigned char connack[] = {0x20, 0x03, 0x00, 0x00, 0x00};
    ::send(fd, connack, sizeof connack, MSG_NOSIGNAL);
    while (qvtest::FakeBroker::WaitReadable(fd, stop) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
  });
  host::onair::MqttHandle h;
  host::onair::MqttOptions o;
  o.url = deaf.Url("court");
  std::string error;
  ASSERT_TRUE(host::onair::StartMqtt(h, o, error)) << error;
  host::onair::MqttEvent(h, "point home +1, 1-0");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitTitle("mqtt: the broker at 127.0.0.1:" + std::to_string(deaf.port) +
                        " has confirmed nothing for 10 s"))
      << host::onair::TroubleTitle();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(9900));
}

// A hostile broker announces a 256 MB message and sends it: the client
// ends the connection long before, and the process stays small.
TEST_F(MqttTest, ABrokerCannotMakeTheClientHoldAHugeMessage) {
  std::atomic<std::uint64_t> sent{0};
  qvtest::FakeBroker hostile([&](int fd, const std::atomic<bool>& stop) {
    char connect[512];
    if (::recv(fd, connect, sizeof connect, 0) <= 0) return;
    const unsigned char connack[] = {0x20, 0x03, 0x00, 0x00, 0x00};
    const unsigned char header[] = {0x30, 0xff, 0xff, 0xff, 0x7f};  // 268,435,455 bytes follow
    ::send(fd, connack, sizeof connack, MSG_NOSIGNAL);
    ::send(fd, header, sizeof header, MSG_NOSIGNAL);
    std::vector<char> chunk(64 * 1024, 'x');
    while (!stop && sent < 256u * 1024 * 1024) {
      pollfd p{fd, POLLOUT | POLLRDHUP, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return;  // the client hung up
      ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN) return;
      if (n > 0) sent += static_cast<std::uint64_t>(n);
    }
  });
  const long before = qvtest::PeakRssKb();
  host::onair::MqttHandle h;
  host::onair::MqttOptions o;
  o.url = hostile.Url("court");
  std::string error;
  ASSERT_TRUE(host::onair::StartMqtt(h, o, error)) << error;
  EXPECT_TRUE(WaitTitle("mqtt: the broker at 127.0.0.1:" + std::to_string(hostile.port) +
                        " sent a packet larger than 128 KB"))
      << host::onair::TroubleTitle();
  EXPECT_LT(sent, 16u * 1024 * 1024);
  // Under a sanitizer its shadow memory is counted too: there the bytes
  // taken in (above) are the measure.
  if (!qvtest::kSanitizerShadow) {
    EXPECT_LT(qvtest::PeakRssKb(), 30 * 1024) << "before: " << before << " KB";
  }
}

// A password never shows: not from the URL (the start is refused without
// repeating it), nor from the environment, which is wiped once read.
TEST_F(MqttTest, ThePasswordIsInNoMessageAndLeavesTheEnvironment) {
  const std::string secret = "s3cret-word";
  std::string tool = qvtest::BrokerProgram() + "_passwd";
  if (::access(tool.c_str(), X_OK) != 0) tool = "mosquitto_passwd";
  ASSERT_EQ(std::system((tool + " -b -c " + Path("passwords") + " scorer " + secret).c_str()), 0);
  Broker broker(folder, "allow_anonymous false\npassword_file " + Path("passwords") + "\n");
  ASSERT_TRUE(broker.Start());
  // In this process: the variable is gone once read; a wrong one is not in
  // the title.
  ::setenv("QVANE_MQTT_PASSWORD", "wrong-word", 1);
  {
    host::onair::MqttHandle h;
    host::onair::MqttOptions o;
    o.url = broker.Url("court");
    o.user = "scorer";
    std::string error;
    ASSERT_TRUE(host::onair::StartMqtt(h, o, error)) << error;
    EXPECT_EQ(std::getenv("QVANE_MQTT_PASSWORD"), nullptr);
    EXPECT_TRUE(WaitTitle("refused the connection")) << host::onair::TroubleTitle();
    EXPECT_EQ(host::onair::TroubleTitle().find("wrong-word"), std::string::npos);
  }
  // A program of its own, seen from outside while it runs.
  qvtest::Child court;
  ASSERT_TRUE(court.Start(
      {QV_QVANE_BINARY, "--script=-", "--mqtt=" + broker.Url("court"), "--mqtt-user=scorer"},
      {"QVANE_MQTT_PASSWORD=" + secret}, Path("court.out"), Path("court.err")));
  court.Send(std::string(kOpenBoard) + kHome);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ReadFile("broker.log").find("u'scorer'") == std::string::npos &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NE(ReadFile("broker.log").find("u'scorer'"), std::string::npos);  // logged in
  std::ifstream environ("/proc/" + std::to_string(court.pid) + "/environ", std::ios::binary);
  std::string env((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(env.empty());
  EXPECT_EQ(env.find(secret), std::string::npos);
  EXPECT_EQ(court.Finish(), 0);
  EXPECT_EQ(ReadFile("court.err"), "");
  // In the URL: refused at once, and not repeated.
  WriteFile("game.script", std::string(kOpenBoard));
  Answer a = RunBinary("--script=" + Path("game.script") + " --mqtt=mqtt://scorer:" + secret +
                           "@127.0.0.1:" + std::to_string(broker.port) + "/court",
                       "url");
  EXPECT_EQ(a.status, 64);
  EXPECT_NE(a.err.find("a password was given in the broker URL"), std::string::npos) << a.err;
  EXPECT_EQ((a.out + a.err).find(secret), std::string::npos);
}

TEST(MqttUrl, HostPortAndPrefixAreCheckedAndDefaulted) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    int port;
    bool tls;
    const char* prefix;
  };
  const Case cases[] = {
      {"broker.local", true, "broker.local", 1883, false, "qvane"},
      {"mqtt://10.0.0.5:1884/hall/court1", true, "10.0.0.5", 1884, false, "hall/court1"},
      {"mqtts://broker.example", true, "broker.example", 8883, true, "qvane"},
      {"mqtts://[::1]:9000/q", true, "::1", 9000, true, "q"},
      {"[fe80::1]", true, "fe80::1", 1883, false, "qvane"},
      {"http://broker", false, "", 0, false, ""},
      {"mqtt://", false, "", 0, false, ""},
      {"mqtt://host:0", false, "", 0, false, ""},
      {"mqtt://host:70000", false, "", 0, false, ""},
      {"mqtt://host:", false, "", 0, false, ""},
      {"mqtt://host:x1", false, "", 0, false, ""},
      {"mqtt://host/", false, "", 0, false, ""},
      {"mqtt://host/a//b", false, "", 0, false, ""},
      {"mqtt://host/a/#", false, "", 0, false, ""},
      {"mqtt://host/+/b", false, "", 0, false, ""},
      {"mqtt://host/$SYS", false, "", 0, false, ""},
      {"mqtt://host/caf\xc3\xa9", true, "host", 1883, false, "caf\xc3\xa9"},
      {"mqtt://host/a\tb", false, "", 0, false, ""},
      {"mqtt://host/a\x7f", false, "", 0, false, ""},
      {"mqtt://host/a\xc2\x85", false, "", 0, false, ""},  // C1 control
      {"mqtt://host/\xff", false, "", 0, false, ""},
      {"mqtt://host/\xc0\xaf", false, "", 0, false, ""},      // overlong
      {"mqtt://host/\xed\xa0\x80", false, "", 0, false, ""},  // surrogate
      {"mqtt://host/\xe2\x82", false, "", 0, false, ""},      // cut short
      {"mqtt://::1", false, "", 0, false, ""},
      {"mqtt://[::1", false, "", 0, false, ""},
  };
  for (const auto& c : cases) {
    host::onair::BrokerAddress a;
    std::string error;
    ASSERT_EQ(host::onair::ParseBrokerUrl(c.url, a, error), c.ok) << c.url << ": " << error;
    if (!c.ok) {
      // A bad URL is shown, but never a byte of it that could steer a
      // terminal.
      for (char ch : error) EXPECT_GE(static_cast<unsigned char>(ch), ' ') << c.url;
      continue;
    }
    EXPECT_EQ(a.host, c.host) << c.url;
    EXPECT_EQ(a.port, c.port) << c.url;
    EXPECT_EQ(a.tls, c.tls) << c.url;
    EXPECT_EQ(a.prefix, c.prefix) << c.url;
  }
  host::onair::BrokerAddress a;
  std::string error;
  EXPECT_FALSE(host::onair::ParseBrokerUrl("mqtt://scorer:hunter2@host/court", a, error));
  EXPECT_EQ(error,
            "a password was given in the broker URL: it belongs in the first line of "
            "--mqtt-password-file (and the user in --mqtt-user)");
  EXPECT_FALSE(host::onair::ParseBrokerUrl("mqtt://scorer@host", a, error));
  EXPECT_EQ(error, "a user was given in the broker URL: name it with --mqtt-user");
}

// Every MQTT option that cannot be used ends the start: one line on
// standard error, status 64, nothing shown.
TEST_F(MqttTest, ABadMqttOptionStopsTheStartWithOneLine) {
  WriteFile("game.script", std::string(kOpenBoard) + "screen\n");
  WriteFile("secret", "pw\n");
  WriteFile("not-a-certificate", "hello\n");
  const std::string script = "--script=" + Path("game.script") + " ";
  struct Case {
    std::string args, message;
  };
  const Case cases[] = {
      {"--mqtt=http://broker",
       "mqtt: bad broker URL 'http://broker' (mqtt://HOST[:PORT][/PREFIX] or mqtts://...)"},
      {"--mqtt=mqtt://scorer:hunter2@broker/court",
       "mqtt: a password was given in the broker URL: it belongs in the first line of "
       "--mqtt-password-file (and the user in --mqtt-user)"},
      {"'--mqtt=mqtt://broker/court\x01'",
       "mqtt: the topic prefix in the broker URL is not UTF-8 or holds control characters"},
      {"'--mqtt=mqtt://broker/\xff'",
       "mqtt: the topic prefix in the broker URL is not UTF-8 or holds control characters"},
      {"--mqtt=mqtt://broker --mqtt-password-file=" + Path("secret"),
       "mqtt: --mqtt-password-file needs --mqtt-user"},
      {"--mqtt=mqtt://broker --mqtt-user=scorer --mqtt-password-file=" + Path("none"),
       "mqtt: cannot read the password file '" + Path("none") + "': No such file or directory"},
      {"'--mqtt=mqtt://broker' '--mqtt-user=a\x1b[2J'",
       "mqtt: the user name is not UTF-8 or holds control characters"},
      {"--mqtt=mqtt://broker --mqtt-cafile=" + Path("secret"),
       "mqtt: --mqtt-cafile is for mqtts:// URLs"},
      {"--mqtt=mqtts://broker --mqtt-cafile=" + Path("none"),
       "mqtt: cannot read the CA file '" + Path("none") + "': No such file or directory"},
      {"--mqtt=mqtts://broker --mqtt-cafile=" + Path("not-a-certificate"),
       "mqtt: the CA file '" + Path("not-a-certificate") + "' holds no certificate (PEM)"},
  };
  int n = 0;
  for (const auto& c : cases) {
    Answer a = RunBinary(script + c.args, "bad" + std::to_string(n++));
    EXPECT_EQ(a.status, 64) << c.args;
    EXPECT_EQ(a.out, "") << c.args;
    EXPECT_EQ(a.err, std::string(QV_QVANE_BINARY) + ": " + c.message + "\n") << c.args;
    EXPECT_EQ(a.err.find("hunter2"), std::string::npos);
  }
  for (const char* bad : {"--mqtt-connect-timeout=0", "--mqtt-connect-timeout=x",
                          "--mqtt-connect-timeout=3601", "--mqtt="}) {
    Answer a = RunBinary(script + "--mqtt=mqtt://broker " + bad, "bad");
    EXPECT_EQ(a.status, 64) << bad;
    EXPECT_EQ(std::count(a.err.begin(), a.err.end(), '\n'), 1) << a.err;
  }
}

}  // namespace
