#include "wall/subscriber.h"

#include <mosquitto.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "host/common/trouble.h"
#include "host/onair/mqtt_login.h"

namespace wall {

struct Subscriber {
  mosquitto* mosq = nullptr;
  std::string prefix, host;
  int port = 0;
  SubscriberEvents events;
  bool connected = false;  // the client's thread alone
  bool refused = false;    // the broker refused this try (and it was told)
  std::atomic<bool> stopping{false};
  std::mutex mutex;  // for the pause between two tries
  std::condition_variable stop;
  std::thread thread;
  ~Subscriber();
};

namespace {

constexpr int kKeepAliveSeconds = 15;
// What the wall is sent: everything but the events is kept by the broker
// and comes again after a reconnection, so acknowledging each of hundreds
// of boards a second would buy nothing.
constexpr int kQos = 0;
constexpr unsigned kRetryFirst = 1, kRetryMax = 30;
// The topics in this order: a court's status and id come before its board.
constexpr std::array<std::pair<std::string_view, Topic>, 4> kTopics = {{
    {"status", Topic::kStatus},
    {"instance", Topic::kInstance},
    {"board", Topic::kBoard},
    {"event", Topic::kEvent},
}};

void OnConnect(mosquitto* mosq, void* data, int rc) {
  auto& s = *static_cast<Subscriber*>(data);
  if (rc != 0) {
    s.refused = true;
    s.events.connection(false, std::string("the broker refused the connection (") +
                                   mosquitto_connack_string(rc) + ")");
    return;
  }
  std::array<std::string, kTopics.size()> filters;
  std::array<char*, kTopics.size()> names{};
  for (std::size_t i = 0; i < kTopics.size(); ++i) {
    filters[i] = s.prefix + "/+/" + std::string(kTopics[i].first);
    names[i] = filters[i].data();
  }
  mosquitto_subscribe_multiple(mosq, nullptr, static_cast<int>(names.size()), names.data(), kQos, 0,
                               nullptr);
  s.connected = true;
  s.events.connection(true, {});
}

void OnDisconnect(mosquitto*, void* data, int rc) {
  auto& s = *static_cast<Subscriber*>(data);
  // A refused connection ends too: its refusal stays what is told.
  if (rc != 0 && s.connected) s.events.connection(false, "lost the broker; reconnecting");
}

void OnMessage(mosquitto*, void* data, const mosquitto_message* m) {
  auto& s = *static_cast<Subscriber*>(data);
  Message message{};
  if (!m->topic || !SplitTopic(s.prefix, m->topic, message.court, message.topic)) return;
  message.payload = std::string_view(static_cast<const char*>(m->payload),
                                     m->payload ? static_cast<std::size_t>(m->payloadlen) : 0);
  message.retained = m->retain;
  s.events.message(message);
}

bool Configure(Subscriber& s, const Options& o, std::string& error) {
  s.mosq = mosquitto_new(nullptr, true, &s);
  if (!s.mosq) {
    error = "cannot start the broker's client";
    return false;
  }
  mosquitto_connect_callback_set(s.mosq, OnConnect);
  mosquitto_disconnect_callback_set(s.mosq, OnDisconnect);
  mosquitto_message_callback_set(s.mosq, OnMessage);
  // The client's own thread drives the library; told so, the library wakes
  // it for what another thread sends (the disconnection at the end).
  mosquitto_threaded_set(s.mosq, true);
  if (!o.caFile.empty() && !host::onair::CheckMqttCaFile(o.caFile, error)) return false;
  return host::onair::SetMqttLogin(s.mosq, {o.user, o.passwordFile, o.caFile, o.broker.tls}, error);
}

}  // namespace

// Why a try ended, when no callback told it already.
std::string WhyNot(const Subscriber& s, int rc, int err) {
  const std::string where = s.host + ":" + std::to_string(s.port);
  if (rc == MOSQ_ERR_EAI) return "cannot find the broker's host '" + s.host + "'; trying again";
  if (rc == MOSQ_ERR_ERRNO) {
    return "cannot reach the broker at " + where + " (" + host::SystemError(err) +
           "); trying again";
  }
  return "cannot reach the broker at " + where + " (" + mosquitto_strerror(rc) + "); trying again";
}

// Connects and runs the library's loop until the connection ends, then
// tries again after a pause that grows to 30 s (1 s again after a
// connection that worked).
void RunClient(Subscriber& s) {
  auto pause = std::chrono::seconds(kRetryFirst);
  while (!s.stopping) {
    s.refused = false;
    int rc = mosquitto_connect_async(s.mosq, s.host.c_str(), s.port, kKeepAliveSeconds);
    while (rc == MOSQ_ERR_SUCCESS && !s.stopping) {
      rc = mosquitto_loop(s.mosq, kKeepAliveSeconds * 1000, 1);
    }
    const int err = errno;
    if (s.stopping) break;
    if (s.connected) {
      pause = std::chrono::seconds(kRetryFirst);  // the loss was told
    } else if (!s.refused) {
      s.events.connection(false, WhyNot(s, rc, err));
    }
    s.connected = false;
    std::unique_lock lock(s.mutex);
    s.stop.wait_for(lock, pause, [&] { return s.stopping.load(); });
    pause = std::min(pause * 2, std::chrono::seconds(kRetryMax));
  }
}

Subscriber::~Subscriber() {
  if (thread.joinable()) {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    stop.notify_all();
    mosquitto_disconnect(mosq);
    thread.join();
  }
  if (mosq) mosquitto_destroy(mosq);
  mosquitto_lib_cleanup();
}

SubscriberHandle::SubscriberHandle() = default;
SubscriberHandle::SubscriberHandle(SubscriberHandle&&) noexcept = default;
SubscriberHandle& SubscriberHandle::operator=(SubscriberHandle&&) noexcept = default;
SubscriberHandle::~SubscriberHandle() = default;

bool SplitTopic(std::string_view prefix, std::string_view topic, std::string_view& court,
                Topic& kind) {
  if (topic.size() <= prefix.size() + 1 || topic.substr(0, prefix.size()) != prefix ||
      topic[prefix.size()] != '/') {
    return false;
  }
  std::string_view rest = topic.substr(prefix.size() + 1);
  const auto slash = rest.find('/');
  if (slash == 0 || slash == std::string_view::npos) return false;
  for (const auto& [name, which] : kTopics) {
    if (rest.substr(slash + 1) == name) {
      court = rest.substr(0, slash);
      kind = which;
      return true;
    }
  }
  return false;
}

bool StartSubscriber(SubscriberHandle& handle, const Options& options, SubscriberEvents events,
                     std::string& error) {
  mosquitto_lib_init();
  auto s = std::make_unique<Subscriber>();
  s->prefix = options.broker.prefix;
  s->events = std::move(events);
  if (!Configure(*s, options, error)) return false;
  s->host = options.broker.host;
  s->port = options.broker.port;
  Subscriber* raw = s.get();
  s->thread = std::thread([raw] { RunClient(*raw); });
  handle.subscriber = std::move(s);
  return true;
}

}  // namespace wall
