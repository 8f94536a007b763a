// Courts for the wall's tests and benchmark: COUNT scoreboards' worth of
// MQTT clients, each on a connection of its own under PREFIX/courtN, with
// a running clock (a board each tick, with "seq" and "made"), its status
// (and the will "offline") and an instance id every few seconds, as the
// scoreboard publishes them. Ends cleanly on SIGTERM or SIGINT.
//
//   qv-court-sim PORT PREFIX COUNT [--tick=MS] [--keepalive=S] [--first=N]
//                [--instance-every=MS] [--instance=ID] [--seconds=S]
#include <mosquitto.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/onair/text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Set by the signal handlers and read by the main loop, hence atomic.
std::atomic<bool> stopping{false};

// These go into the JSON unescaped, so a name must not contain a quote or a backslash.
constexpr const char* kTeams[] = {"LIONS", "TIGERS", "EAGLES",  "SHARKS", "WOLVES",  "BEARS",
                                  "HAWKS", "COMETS", "ROCKETS", "OWLS",   "FALCONS", "STORM"};
constexpr int kGameSeconds = 20 * 60;

// main sizes its vector of these once, so the address handed to mosquitto_new stays valid.
struct Court {
  std::string prefix;
  std::string instance;
  mosquitto* mosq = nullptr;
  int home = 0, visitors = 0, left = kGameSeconds, seq = 0, index = 0;
};

void Publish(Court& c, const std::string& topic, const std::string& payload) {
  // Quality of service 1 and retained: the broker keeps the last message of each topic for clients
  // that subscribe later.
  mosquitto_publish(c.mosq, nullptr, (c.prefix + "/" + topic).c_str(),
                    static_cast<int>(payload.size()), payload.data(), 1, true);
}

void PublishBoard(Court& c) {
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d", c.left / 60, c.left % 60);
  const int n = static_cast<int>(std::size(kTeams));
  // The visitors are five places further on in the twelve names, so a court never plays itself:
  // index 1 gives TIGERS against HAWKS. seq is raised before use, so a court's first board carries
  // 1.
  std::string json =
      std::string("{\"live\":true,\"home-name\":\"") + kTeams[c.index % n] +
      "\",\"visitors-name\":\"" + kTeams[(c.index + 5) % n] +
      "\",\"home\":" + std::to_string(c.home) + ",\"visitors\":" + std::to_string(c.visitors) +
      ",\"period\":" + std::to_string(1 + (kGameSeconds - c.left) / 600) + ",\"clock\":\"" + clock +
      "\",\"running\":true,\"seq\":" + std::to_string(++c.seq) + ",\"made\":\"" +
      host::onair::MadeNow() + "\"}";
  Publish(c, "board", json);
}

std::string RandomId(std::mt19937_64& random) {
  // Two 64-bit draws give 32 hex digits, which fit with the terminator.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(random()),
                static_cast<unsigned long long>(random()));
  return buf;
}

// Options start after the three fixed arguments. name includes its "=", which keeps "--instance="
// from matching "--instance-every=". The first match wins, and text that is no number reads as 0.
long Option(int argc, char** argv, std::string_view name, long fallback) {
  for (int i = 4; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a.substr(0, name.size()) == name) return std::atol(argv[i] + name.size());
  }
  return fallback;
}

std::string TextOption(int argc, char** argv, std::string_view name) {
  for (int i = 4; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a.substr(0, name.size()) == name) return std::string(a.substr(name.size()));
  }
  // Empty stands for a missing option as well as an empty one; main then draws a random id for
  // each court.
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: qv-court-sim PORT PREFIX COUNT [--tick=MS] ...\n");
    return 64;
  }
  const int port = std::atoi(argv[1]);
  const std::string prefix = argv[2];
  const int count = std::atoi(argv[3]);
  const auto tick = std::chrono::milliseconds(Option(argc, argv, "--tick=", 1000));
  const int keepalive = static_cast<int>(Option(argc, argv, "--keepalive=", 15));
  const int first = static_cast<int>(Option(argc, argv, "--first=", 1));
  const auto instanceEvery =
      std::chrono::milliseconds(Option(argc, argv, "--instance-every=", 5000));
  const long seconds = Option(argc, argv, "--seconds=", 0);
  const std::string fixedInstance = TextOption(argc, argv, "--instance=");
  // Set before the connections are made: a signal during set-up is noticed at the main loop, which
  // then ends through the normal shutdown.
  signal(SIGTERM, [](int) { stopping = true; });
  signal(SIGINT, [](int) { stopping = true; });
  mosquitto_lib_init();
  std::mt19937_64 random(std::random_device{}());
  std::vector<Court> courts(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Court& c = courts[static_cast<std::size_t>(i)];
    c.index = first + i;
    c.prefix = prefix + "/court" + std::to_string(first + i);
    c.instance = fixedInstance.empty() ? RandomId(random) : fixedInstance;
    c.mosq = mosquitto_new(nullptr, true, &c);
    const std::string status = c.prefix + "/status";
    // The will travels in the connect request, so it must be set before mosquitto_connect. 7 is
    // the length of "offline".
    mosquitto_will_set(c.mosq, status.c_str(), 7, "offline", 1, true);
    const int rc = mosquitto_connect(c.mosq, "127.0.0.1", port, keepalive);
    if (rc != MOSQ_ERR_SUCCESS || mosquitto_loop_start(c.mosq) != MOSQ_ERR_SUCCESS) {
      std::fprintf(stderr, "qv-court-sim: cannot connect court %d (%s)\n", first + i,
                   mosquitto_strerror(rc));
      return 1;
    }
    Publish(c, "status", "online");
    Publish(c, "instance", c.instance);
    PublishBoard(c);
  }
  std::printf("ready\n");
  // Output to a pipe or file is buffered, so a program waiting for this line would not see it
  // without the flush.
  std::fflush(stdout);
  const auto start = Clock::now();
  std::vector<Clock::time_point> nextBoard(courts.size()), nextInstance(courts.size());
  for (std::size_t i = 0; i < courts.size(); ++i) {
    // Spreads the courts over one interval: four courts at a tick of 1000 ms start at 0, 250, 500
    // and 750 ms.
    nextBoard[i] = start + tick * static_cast<long>(i) / std::max(1, count);
    nextInstance[i] = start + instanceEvery * static_cast<long>(i) / std::max(1, count);
  }
  std::uniform_int_distribution<int> point(0, 19);
  while (!stopping) {
    const auto now = Clock::now();
    if (seconds > 0 && now - start >= std::chrono::seconds(seconds)) break;
    // Caps the sleep at one tick, so that a stop request or the end of --seconds is noticed even
    // when no court is due.
    Clock::time_point soonest = now + tick;
    for (std::size_t i = 0; i < courts.size(); ++i) {
      Court& c = courts[i];
      if (now >= nextBoard[i]) {
        // 00:00 is still published; the tick after it starts again at 20:00, and the scores run
        // on.
        if (--c.left < 0) c.left = kGameSeconds;
        // One value in twenty scores for each side, so a board in ten changes the score on
        // average.
        const int p = point(random);
        if (p == 0) ++c.home;
        if (p == 1) ++c.visitors;
        PublishBoard(c);
        // Counted from the planned time, not from now, so delays do not add up; a late court
        // catches up one board per pass.
        nextBoard[i] += tick;
      }
      if (now >= nextInstance[i]) {
        Publish(c, "instance", c.instance);
        nextInstance[i] += instanceEvery;
      }
      soonest = std::min({soonest, nextBoard[i], nextInstance[i]});
    }
    std::this_thread::sleep_until(soonest);
  }
  // After a clean disconnect the broker drops the will, so offline has to be published here.
  for (Court& c : courts) Publish(c, "status", "offline");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // on their way first
  for (Court& c : courts) {
    mosquitto_disconnect(c.mosq);
    // Without force this waits for the network thread to end, which needs the disconnect before
    // it; the client can be destroyed after that.
    mosquitto_loop_stop(c.mosq, false);
    mosquitto_destroy(c.mosq);
  }
  mosquitto_lib_cleanup();
  return 0;
}
