// What the broker is given, taken under the lock from what the program's
// thread handed over: a new connection's whole state, then each change, the
// events in order, and at the end "offline".
#include <cerrno>

#include "host/onair/mqtt_client.h"
#include "host/onair/mqtt_texts.h"
#include "host/onair/text.h"

namespace host::onair {
namespace {

using Clock = MqttClock;

// The instance id goes out this often.
constexpr auto kInstanceEvery = std::chrono::seconds(5);
constexpr std::string_view kOnline = "online";
constexpr std::string_view kOffline = "offline";

void Take(Mqtt& m, std::vector<Message>& out, Message message) {
  ++m.inflight;
  out.push_back(std::move(message));
}

// Everything a new connection starts with: status, the instance id,
// discovery, the board and every field.
void TakeFullState(Mqtt& m, std::vector<Message>& out, Clock::time_point now) {
  const std::string& prefix = m.broker.prefix;
  m.sentConnection = m.connections;
  Take(m, out, {prefix + "/status", std::string(kOnline)});
  Take(m, out, {InstanceTopic(prefix), m.instanceId});
  m.nextInstance = now + kInstanceEvery;
  if (m.discovery) {
    for (auto& d : DiscoveryMessages(prefix, m.version)) Take(m, out, std::move(d));
  }
  m.sentJson.clear();
  m.sentFields.clear();
  if (!m.haveBoard) return;
  Take(m, out, {prefix + "/board", m.json});
  m.sentJson = m.json;
  for (const auto& f : m.fields) Take(m, out, f);
  m.sentFields = m.fields;
}

// What changed since the broker was last given the board.
void TakeChanges(Mqtt& m, std::vector<Message>& out) {
  if (!m.haveBoard) return;
  if (m.json != m.sentJson && MqttRoom(m)) {
    Take(m, out, {m.broker.prefix + "/board", m.json});
    m.sentJson = m.json;
  }
  m.sentFields.resize(m.fields.size());
  for (std::size_t i = 0; i < m.fields.size() && MqttRoom(m); ++i) {
    if (m.fields[i] == m.sentFields[i]) continue;
    Take(m, out, m.fields[i]);
    m.sentFields[i] = m.fields[i];
  }
}

void TakeEvents(Mqtt& m, std::vector<Message>& out) {
  const std::string topic = m.broker.prefix + "/event";
  if (m.dropped > 0 && MqttRoom(m)) {
    Take(m, out,
         {topic,
          EventLine(std::to_string(m.dropped) +
                    " earlier events were dropped while the broker was away"),
          false});
    m.dropped = 0;
  }
  while (!m.events.empty() && MqttRoom(m)) {
    Take(m, out, {topic, std::move(m.events.front()), false});
    m.events.pop_front();
  }
}

// The library keeps a message it took when the connection fails under it,
// and sends it again after a reconnect.
bool KeptByLibrary(int rc) {
  return rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST ||
         rc == MOSQ_ERR_ERRNO;
}

}  // namespace

bool MqttRoom(const Mqtt& m) { return m.inflight < kMqttMaxInflight; }

bool MqttAllGiven(const Mqtt& m) {
  return m.sentConnection == m.connections && m.events.empty() && m.dropped == 0 &&
         (!m.haveBoard || (m.json == m.sentJson && m.fields == m.sentFields));
}

std::vector<Message> TakeMqttBatch(Mqtt& m, Clock::time_point now) {
  std::vector<Message> out;
  if (!m.connected) return out;
  if (m.sentConnection != m.connections) {
    m.offlineSent = false;
    TakeFullState(m, out, now);
  }
  if (now >= m.nextInstance && MqttRoom(m)) {
    Take(m, out, {InstanceTopic(m.broker.prefix), m.instanceId});
    m.nextInstance = now + kInstanceEvery;
  }
  TakeChanges(m, out);
  TakeEvents(m, out);
  if (m.stopping && out.empty() && !m.offlineSent && m.inflight == 0 && MqttAllGiven(m)) {
    Take(m, out, {m.broker.prefix + "/status", std::string(kOffline)});
    m.offlineSent = true;
  }
  return out;
}

bool SendMqttBatch(Mqtt& m, const std::vector<Message>& batch, Clock::time_point now) {
  bool written = true;
  const std::string eventTopic = m.broker.prefix + "/event";
  for (const Message& msg : batch) {
    int mid = 0;
    int rc =
        mosquitto_publish_v5(m.mosq, &mid, msg.topic.c_str(), static_cast<int>(msg.payload.size()),
                             msg.payload.data(), MqttQos(), msg.retain, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) written = false;
    std::lock_guard lock(m.mutex);
    if (KeptByLibrary(rc)) {
      m.unacked.push_back({mid, now, msg.topic, msg.topic == eventTopic});
      continue;
    }
    --m.inflight;
    ++m.refused;
    if (msg.topic == eventTopic) ++m.refusedEvents;
    if (m.refusedWhy.empty()) m.refusedWhy = LibraryErrorText(rc, errno) + ", " + msg.topic;
  }
  return written;
}

}  // namespace host::onair
