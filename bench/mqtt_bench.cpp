// The MQTT publisher: from a point on the board to a subscriber on the same
// machine holding it, through a broker on QV_BENCH_MQTT_PORT (bench/mqtt-cost
// starts one); and what handing a change over costs the program's thread
// while the broker is away.
#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "host/onair/onair.h"
#include "pc/board.h"

namespace {

// The last value on one topic.
struct Watcher {
  std::mutex mutex;
  std::condition_variable arrived;
  std::string value;
  bool subscribed = false;
};

int BrokerPort() {
  const char* port = std::getenv("QV_BENCH_MQTT_PORT");
  return port ? std::atoi(port) : 0;
}

mosquitto* Watch(int port, const char* topic, Watcher& w) {
  mosquitto_lib_init();
  mosquitto* m = mosquitto_new(nullptr, true, &w);
  mosquitto_message_callback_set(m, [](mosquitto*, void* data, const mosquitto_message* msg) {
    auto& w = *static_cast<Watcher*>(data);
    std::lock_guard lock(w.mutex);
    w.value.assign(static_cast<const char*>(msg->payload),
                   static_cast<std::size_t>(msg->payloadlen));
    w.arrived.notify_all();
  });
  mosquitto_subscribe_callback_set(m, [](mosquitto*, void* data, int, int, const int*) {
    auto& w = *static_cast<Watcher*>(data);
    std::lock_guard lock(w.mutex);
    w.subscribed = true;
    w.arrived.notify_all();
  });
  if (mosquitto_connect(m, "127.0.0.1", port, 60) != MOSQ_ERR_SUCCESS ||
      mosquitto_subscribe(m, nullptr, topic, 1) != MOSQ_ERR_SUCCESS ||
      mosquitto_loop_start(m) != MOSQ_ERR_SUCCESS) {
    mosquitto_destroy(m);
    return nullptr;
  }
  std::unique_lock lock(w.mutex);
  w.arrived.wait_for(lock, std::chrono::seconds(5), [&] { return w.subscribed; });
  return m;
}

std::vector<pc::board::Field> Score(int home) {
  return {{"home", std::to_string(home), pc::board::Kind::kNumber, true},
          {"visitors", "0", pc::board::Kind::kNumber, true}};
}

void BM_PointToSubscriber(benchmark::State& state) {
  int port = BrokerPort();
  if (port == 0) {
    state.SkipWithError("no broker: run bench/mqtt-cost");
    return;
  }
  host::onair::OnAirOptions o;
  o.mqtt.url = "127.0.0.1:" + std::to_string(port) + "/bench";
  host::onair::Session session;
  std::string error;
  host::onair::Start(o, session, error);
  Watcher w;
  mosquitto* sub = Watch(port, "bench/home", w);
  if (!sub) {
    state.SkipWithError("cannot subscribe");
    return;
  }
  static int score = 0;  // every point differs, across runs too
  for (auto _ : state) {
    std::string want = std::to_string(++score);
    pc::board::Publish(true, Score(score));
    std::unique_lock lock(w.mutex);
    if (!w.arrived.wait_for(lock, std::chrono::seconds(2), [&] { return w.value == want; })) {
      state.SkipWithError("point lost");
      break;
    }
  }
  mosquitto_disconnect(sub);
  mosquitto_loop_stop(sub, false);
  mosquitto_destroy(sub);
}
BENCHMARK(BM_PointToSubscriber)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The program's side of a change and an event with nobody at the broker's
// address: the queue takes them and the game goes on.
void BM_HandOverWhileTheBrokerIsAway(benchmark::State& state) {
  host::onair::OnAirOptions o;
  o.mqtt.url = "127.0.0.1:1/bench";  // nothing listens on port 1
  host::onair::Session session;
  std::string error;
  host::onair::Start(o, session, error);
  static int score = 0;
  for (auto _ : state) {
    pc::board::Publish(true, Score(++score));
    pc::board::Event("point home +1");
  }
}
BENCHMARK(BM_HandOverWhileTheBrokerIsAway)->Unit(benchmark::kMicrosecond);

}  // namespace
