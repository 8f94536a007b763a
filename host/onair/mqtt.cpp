/*
 * Runs the program's side of an MQTT publisher built on libmosquitto: it checks the options, fills
 * one shared Mqtt record and starts the threads that work on it. After that, the program's thread
 * talks to them through this record, changing it under its mutex and then waking the session. A
 * new board replaces the one before it, while events queue up in order. The end goes the other
 * way: stopping and a deadline are set, the threads are woken, and what was lost is counted before
 * they are joined or let go.
 */
#include "host/onair/mqtt.h"

#include <charconv>
#include <random>

#include "host/onair/mqtt_client.h"
#include "host/onair/mqtt_login.h"
#include "host/onair/mqtt_texts.h"
#include "host/onair/mqtt_topics.h"
#include "host/onair/text.h"
#include "host/onair/trouble.h"

namespace host::onair {
namespace {

using Clock = MqttClock;

constexpr std::string_view kSource = "mqtt";
constexpr Loss kLostEvent{"event not delivered", "events not delivered"};
constexpr std::size_t kMaxEvents = 1000;  // queued while the broker is away
constexpr auto kEndWait = std::chrono::seconds(2);
constexpr std::string_view kOffline = "offline";
constexpr int kMaxConnectTimeout = 3600;
constexpr std::size_t kInstanceBytes = 16;

// Wakes the session for new work, once until it looks; not when the wake
// that follows serves it too.
void Hand(Mqtt& m, std::unique_lock<std::mutex>& lock, bool wake = true) {
  // Called with the lock held, returns with it released. The signalled flag is set under the lock,
  // so a burst of events costs one wake; the wake itself comes after the unlock, so the woken
  // thread does not run straight into a held mutex.
  wake = wake && m.listening && !m.signalled;
  if (wake) m.signalled = true;
  lock.unlock();
  if (wake) WakeMqtt(m);
}

// 32 lower-case hex digits from the system's random source.
std::string NewInstanceId() {
  static constexpr char kHex[] = "0123456789abcdef";
  constexpr int kNibble = 4;
  constexpr unsigned kLowNibble = 0x0F;
  std::random_device random;
  std::string id;
  // Each byte gives two digits, high half first: 0xA7 becomes "a7", so 16 bytes make 32.
  for (std::size_t i = 0; i < kInstanceBytes; ++i) {
    auto byte = static_cast<unsigned>(random()) & 0xFFU;
    id += kHex[byte >> kNibble];
    id += kHex[byte & kLowNibble];
  }
  return id;
}

bool CheckOptions(const MqttOptions& o, const BrokerAddress& broker, std::string& error) {
  if (!o.passwordFile.empty() && o.user.empty()) {
    error = "--mqtt-password-file needs --mqtt-user";
    return false;
  }
  if (!o.user.empty() && !GoodMqttText(o.user)) {
    error = "the user name is not UTF-8 or holds control characters";
    return false;
  }
  if (!o.caFile.empty() && !broker.tls) {
    error = "--mqtt-cafile is for mqtts:// URLs";
    return false;
  }
  return o.caFile.empty() || CheckMqttCaFile(o.caFile, error);
}

bool Configure(Mqtt& m, const MqttOptions& o, std::string& error) {
  if (!CheckOptions(o, m.broker, error)) return false;
  mosquitto_lib_init();
  m.libraryUp = true;
  // A null id has the library make up a random one, which it allows only with a clean session (the
  // true). The record's address goes to the callbacks, so the record must not move.
  m.mosq = mosquitto_new(nullptr, true, &m);
  m.connectorWake = MakeWakeFd();
  // Tested left to right, so the callbacks are set only on a client that exists.
  if (!m.mosq || m.connectorWake < 0 || !m.loopWake || m.loopWake->fd < 0 || !SetMqttCallbacks(m)) {
    error = "cannot start the MQTT client";
    return false;
  }
  // Not threaded: one thread at a time drives the library, which then
  // writes what is published at once.
  const std::string status = m.broker.prefix + "/status";
  // Must be set before connecting: the broker itself publishes this retained "offline" if the
  // connection drops without a proper goodbye.
  mosquitto_will_set(m.mosq, status.c_str(), static_cast<int>(kOffline.size()), kOffline.data(),
                     MqttQos(), true);
  return SetMqttLogin(m.mosq, {o.user, o.passwordFile, o.caFile, m.broker.tls}, error);
}

bool ParseSeconds(std::string_view text, std::chrono::seconds& into) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "30s" stops at the "s" and is refused, as are "", "0" and
  // "3601". A refused text leaves the old timeout in place.
  if (ec != std::errc{} || end != text.data() + text.size() || value < 1 ||
      value > kMaxConnectTimeout) {
    return false;
  }
  into = std::chrono::seconds(value);
  return true;
}

// What is still wrong at the end: the problems now, and whatever was not
// confirmed.
std::string EndProblem(const Mqtt& m, bool unconfirmed) {
  // Reads the record without locking, so the caller holds the mutex. Several problems are joined
  // with "; ".
  std::string problem = m.connected ? std::string() : m.connectionTrouble;
  if (m.refused > 0) {
    if (!problem.empty()) problem += "; ";
    problem += "the broker at " + m.where + " refused " + std::to_string(m.refused) +
               (m.refused == 1 ? " message (" : " messages (") + m.refusedWhy + ")";
  }
  if (Clock::now() < m.conflictUntil) {
    if (!problem.empty()) problem += "; ";
    problem += "another program publishes under '" + m.broker.prefix + "'";
  }
  // The vague message is used only when nothing more exact is known.
  if (problem.empty() && unconfirmed) {
    problem = "the broker at " + m.where + " did not confirm everything at the end";
  }
  return problem;
}

}  // namespace

bool ParseMqttOption(std::string_view arg, MqttOptions& o, std::string& error) {
  if (arg == "--mqtt-discovery") return o.discovery = true;
  // True means the option was recognized, even when its value is empty, so a caller must look at
  // error too. It must come in empty, or the timeout is not parsed. The "=" in each key keeps
  // "--mqtt=" from taking "--mqtt-user=".
  auto value = [&](std::string_view key, std::string& into) {
    if (arg.substr(0, key.size()) != key) return false;
    into = arg.substr(key.size());
    if (into.empty()) error = std::string(key) + " needs a value";
    return true;
  };
  std::string seconds;
  if (value("--mqtt-connect-timeout=", seconds)) {
    if (error.empty() && !ParseSeconds(seconds, o.connectTimeout)) {
      error = "bad MQTT connect timeout '" + seconds + "' (seconds, 1 to 3600)";
    }
    return true;
  }
  return value("--mqtt=", o.url) || value("--mqtt-user=", o.user) ||
         value("--mqtt-password-file=", o.passwordFile) || value("--mqtt-cafile=", o.caFile);
}

MqttHandle::MqttHandle() = default;
// The handle moved from is left empty, so its destructor ends nothing.
MqttHandle::MqttHandle(MqttHandle&&) noexcept = default;
MqttHandle& MqttHandle::operator=(MqttHandle&&) noexcept = default;

MqttHandle::~MqttHandle() { EndMqtt(*this); }

namespace {

// Mutes the client's thread and tells what is still wrong and what was
// lost; true when something never reached the broker.
bool TellEnd(Mqtt& m) {
  // Held until the last report is out, while the record's own mutex is released before reporting.
  std::lock_guard tell(m.tellMutex);
  std::unique_lock lock(m.mutex);
  m.muted = true;
  // Events still queued, pushed out of the full queue or refused by the broker: 3, 2 and 1 make 6
  // lost.
  const std::uint64_t lost = m.events.size() + m.droppedTotal + m.refusedEvents;
  const bool unconfirmed = m.inflight > 0 || !MqttAllGiven(m);
  const std::string problem = EndProblem(m, unconfirmed);
  const bool wasShown = !m.shown.empty();
  const bool lostData = lost > 0 || m.refused > 0 || unconfirmed;
  lock.unlock();
  if (!problem.empty()) {
    ReportTrouble(kSource, problem);
  } else if (wasShown) {
    ClearTrouble(kSource);
  }
  CountLoss(kSource, kLostEvent, lost);
  return lostData;
}

}  // namespace

bool EndMqtt(MqttHandle& handle) {
  if (!handle.mqtt) return false;
  // Empties the handle, so a second call, or the destructor after this one, returns false at once.
  std::shared_ptr<Mqtt> keep = std::move(handle.mqtt);
  Mqtt& m = *keep;
  std::unique_lock lock(m.mutex);
  m.stopping = true;
  // Set together with stopping under the lock, so a thread that sees one sees the other.
  m.deadline = Clock::now() + kEndWait;
  lock.unlock();
  WakeMqtt(m);
  PostWake(m.connectorWake);
  lock.lock();
  // A host name whose lookup hangs cannot be cut short: that thread is let
  // go, keeps its record, and tells nothing more (TellEnd mutes it).
  bool ended = m.ended.wait_until(lock, m.deadline + kEndWait / 2, [&] { return m.done; });
  lock.unlock();
  const bool lostData = TellEnd(m);
  if (ended) {
    m.client.join();
  } else {
    m.client.detach();
  }
  // A loop of its own never blocks: it ends at once.
  if (m.ownLoop.joinable()) {
    // Set before the wake, so the loop finds it when it wakes.
    m.ownLoopStop = true;
    WakeMqtt(m);
    m.ownLoop.join();
  }
  return lostData;
}

bool StartMqtt(MqttHandle& handle, const MqttOptions& o, std::string& error,
               OverlayHandle* overlay) {
  auto m = std::make_shared<Mqtt>();
  if (!ParseBrokerUrl(o.url, m->broker, error)) {
    error = "mqtt: " + error;
    return false;
  }
  m->where = m->broker.host + ":" + std::to_string(m->broker.port);
  m->discovery = o.discovery;
  m->version = o.version;
  m->connectTimeout = o.connectTimeout;
  m->instanceId = NewInstanceId();
  const bool hosted = overlay != nullptr && OverlayWake(*overlay) != nullptr;
  // Chosen before Configure, which refuses to go on without a working wake.
  m->loopWake = hosted ? OverlayWake(*overlay) : std::make_shared<LoopWake>();
  if (!Configure(*m, o, error)) {
    error = "mqtt: " + error;
    return false;
  }
  if (hosted) {
    HostOnOverlay(*overlay, MqttGuest(m));
  } else {
    m->ownLoop = std::thread([m, guest = MqttGuest(m)]() mutable {
      NameThread("qv-network");
      RunGuestLoop(guest, *m->loopWake, m->ownLoopStop);
    });
  }
  // Started last, once nothing can fail any more: an earlier return leaves no thread behind and
  // the handle untouched. The thread's copy of the pointer keeps the record alive even if it is
  // detached.
  m->client = std::thread([m] { RunMqttClient(*m); });
  handle.mqtt = std::move(m);
  return true;
}

bool MqttOn(const MqttHandle& handle) { return handle.mqtt != nullptr; }

void UpdateMqtt(MqttHandle& handle, const pc::board::Board& board, const std::string& json,
                bool wake) {
  if (!handle.mqtt) return;
  Mqtt& m = *handle.mqtt;
  // Built before locking, so the session is not held up meanwhile.
  auto fields = FieldMessages(m.broker.prefix, board);
  std::unique_lock lock(m.mutex);
  m.haveBoard = true;
  m.json = json;
  m.fields = std::move(fields);
  Hand(m, lock, wake);
}

void MqttEvent(MqttHandle& handle, std::string_view text) {
  if (!handle.mqtt) return;
  Mqtt& m = *handle.mqtt;
  std::string line = EventLine(text);
  std::unique_lock lock(m.mutex);
  m.events.push_back(std::move(line));
  // The oldest event makes room: the 1001st pushes out the first. droppedTotal is what TellEnd
  // adds to the loss.
  if (m.events.size() > kMaxEvents) {
    m.events.pop_front();
    ++m.dropped;
    ++m.droppedTotal;
  }
  Hand(m, lock);
}

bool MqttDelivered(const MqttHandle& handle) {
  // Without a client the answer is false, not "nothing left to deliver".
  if (!handle.mqtt) return false;
  Mqtt& m = *handle.mqtt;
  std::lock_guard lock(m.mutex);
  return m.connected && m.inflight == 0 && MqttAllGiven(m);
}

}  // namespace host::onair
