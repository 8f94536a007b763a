// What the library calls back with (the broker's packets, on the thread
// that drives it), and how the publisher's trouble is told.
#include <mqtt_protocol.h>

#include <algorithm>
#include <cerrno>

#include "host/onair/mqtt_client.h"
#include "host/onair/mqtt_texts.h"
#include "host/onair/trouble.h"

namespace host::onair {
namespace {

using Clock = MqttClock;

constexpr std::string_view kSource = "mqtt";
constexpr int kQos = 1;
// Another instance id seen within the window is a conflict.
constexpr auto kConflictWindow = std::chrono::seconds(15);
constexpr int kFirstBrokerReason = 0x80;  // reason codes from here are refusals

// Keeps errno as the library left it around a callback's own calls.
struct KeepErrno {
  int saved = errno;
  ~KeepErrno() { errno = saved; }
};

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "; ") + p;
  return out;
}

void OnConnect(mosquitto* mosq, void* data, int rc, int, const mosquitto_property*) {
  KeepErrno keep;
  ++static_cast<Mqtt*>(data)->packetsRead;
  auto& m = *static_cast<Mqtt*>(data);
  if (rc != 0) {
    m.connectRefused = true;
    TellMqtt(m, "the broker at " + m.where + " refused the connection (" + ReasonText(rc) + ")");
    return;
  }
  {
    std::lock_guard lock(m.mutex);
    m.connected = true;
    ++m.connections;
    m.connectionTrouble.clear();
    // What the library sends again now counts from now.
    for (auto& u : m.unacked) u.sent = Clock::now();
  }
  const std::string topic = InstanceTopic(m.broker.prefix);
  mosquitto_subscribe_v5(mosq, nullptr, topic.c_str(), 0, MQTT_SUB_OPT_NO_LOCAL, nullptr);
  ShowMqtt(m);
}

void OnPublish(mosquitto*, void* data, int mid, int reason, const mosquitto_property*) {
  KeepErrno keep;
  ++static_cast<Mqtt*>(data)->packetsRead;
  auto& m = *static_cast<Mqtt*>(data);
  bool refused = reason >= kFirstBrokerReason;
  {
    std::lock_guard lock(m.mutex);
    if (m.inflight > 0) --m.inflight;
    auto it = std::find_if(m.unacked.begin(), m.unacked.end(),
                           [&](const Unacked& u) { return u.mid == mid; });
    if (it == m.unacked.end()) return;
    if (refused) {
      ++m.refused;
      if (it->event) ++m.refusedEvents;
      if (m.refusedWhy.empty()) m.refusedWhy = ReasonText(reason) + ", " + it->topic;
    }
    m.unacked.erase(it);
  }
  ShowMqtt(m);
}

// Only another program's id, published live on our own instance topic,
// counts; what the broker kept (retained) may be an earlier run's.
void OnMessage(mosquitto*, void* data, const mosquitto_message* msg, const mosquitto_property*) {
  KeepErrno keep;
  ++static_cast<Mqtt*>(data)->packetsRead;
  auto& m = *static_cast<Mqtt*>(data);
  if (!msg || !msg->topic || msg->retain || msg->payloadlen <= 0) return;
  std::string_view payload(static_cast<const char*>(msg->payload),
                           static_cast<std::size_t>(msg->payloadlen));
  if (msg->topic != InstanceTopic(m.broker.prefix) || !IsInstanceId(payload) ||
      payload == m.instanceId) {
    return;
  }
  {
    std::lock_guard lock(m.mutex);
    m.conflictUntil = Clock::now() + kConflictWindow;
    ++m.conflicts;
  }
  ShowMqtt(m);
}

void OnSubscribe(mosquitto*, void* data, int, int, const int*, const mosquitto_property*) {
  ++static_cast<Mqtt*>(data)->packetsRead;
}

// A broker that ends the connection with a reason says why.
void OnDisconnect(mosquitto*, void* data, int reason, const mosquitto_property*) {
  KeepErrno keep;
  ++static_cast<Mqtt*>(data)->packetsRead;
  if (reason < kFirstBrokerReason) return;
  auto& m = *static_cast<Mqtt*>(data);
  TellMqtt(m, "the broker at " + m.where + " ended the connection (" + ReasonText(reason) + ")");
}

// Only the library's errors are kept (the TLS check's reason); nothing it
// logs holds the password. Set only while connecting: the library formats
// every line it logs for a callback that is set.
void OnLog(mosquitto*, void* data, int level, const char* text) {
  if (level == MOSQ_LOG_ERR && text) static_cast<Mqtt*>(data)->libraryError = text;
}

}  // namespace

void KeepLibraryErrors(Mqtt& m, bool keep) {
  mosquitto_log_callback_set(m.mosq, keep ? OnLog : nullptr);
}

std::string MqttProblems(const Mqtt& m, Clock::time_point now) {
  std::vector<std::string> parts;
  if (!m.connectionTrouble.empty()) parts.push_back(m.connectionTrouble);
  if (m.refused > 0) {
    parts.push_back("the broker at " + m.where + " refuses what it is sent (" + m.refusedWhy + ")");
  }
  if (m.connected && !m.unacked.empty() && now - m.unacked.front().sent >= kMqttAckLimit) {
    parts.push_back("the broker at " + m.where + " has confirmed nothing for " +
                    std::to_string(std::chrono::seconds(kMqttAckLimit).count()) + " s");
  }
  if (now < m.conflictUntil) {
    parts.push_back("another program publishes under '" + m.broker.prefix + "'");
  }
  return Joined(parts);
}

void ShowMqtt(Mqtt& m) {
  // Told outside the record's lock, which the program's thread takes.
  std::lock_guard tell(m.tellMutex);
  std::string problems;
  {
    std::lock_guard lock(m.mutex);
    if (m.muted) return;
    problems = MqttProblems(m, Clock::now());
    if (problems == m.shown) return;
    m.shown = problems;
  }
  if (problems.empty()) {
    ClearTrouble(kSource);
  } else {
    ReportTrouble(kSource, problems);
  }
}

void TellMqtt(Mqtt& m, const std::string& connectionTrouble) {
  {
    std::lock_guard lock(m.mutex);
    m.connectionTrouble = connectionTrouble;
  }
  ShowMqtt(m);
}

bool SetMqttCallbacks(Mqtt& m) {
  if (mosquitto_int_option(m.mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5) !=
      MOSQ_ERR_SUCCESS) {
    return false;
  }
  mosquitto_max_inflight_messages_set(m.mosq, kMqttMaxInflight);
  mosquitto_connect_v5_callback_set(m.mosq, OnConnect);
  mosquitto_publish_v5_callback_set(m.mosq, OnPublish);
  mosquitto_message_v5_callback_set(m.mosq, OnMessage);
  mosquitto_subscribe_v5_callback_set(m.mosq, OnSubscribe);
  mosquitto_disconnect_v5_callback_set(m.mosq, OnDisconnect);
  return true;
}

int MqttQos() { return kQos; }

}  // namespace host::onair
