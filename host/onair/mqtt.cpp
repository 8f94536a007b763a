#include "host/onair/mqtt.h"

#include <mosquitto.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "host/onair/mqtt_topics.h"
#include "host/onair/text.h"
#include "host/onair/trouble.h"

namespace host::onair {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kSource = "mqtt";
constexpr Loss kLostEvent{"event not delivered", "events not delivered"};
constexpr const char* kPasswordVariable = "QVANE_MQTT_PASSWORD";
constexpr std::size_t kMaxPasswordBytes = 4096;
constexpr const char* kSystemCertificates = "/etc/ssl/certs";
constexpr std::size_t kMaxEvents = 1000;  // queued while the broker is away
constexpr int kQos = 1;
constexpr int kKeepAliveSeconds = 15;
// Messages handed to the library and not yet acknowledged; beyond them the
// board waits (only its latest state goes) and events queue here.
constexpr int kMaxInflight = 20;
constexpr int kLoopMillis = 1000;
constexpr auto kFirstBackoff = std::chrono::seconds(1);
constexpr auto kMaxBackoff = std::chrono::seconds(30);
constexpr auto kEndWait = std::chrono::seconds(2);
constexpr std::string_view kOnline = "online";
constexpr std::string_view kOffline = "offline";

}  // namespace

struct Mqtt {
  // Set before the threads start, read only afterwards.
  BrokerAddress broker;
  std::string where;  // "HOST:PORT" for messages
  bool discovery = false;
  mosquitto* mosq = nullptr;
  bool libraryUp = false;

  std::mutex mutex;  // guards what follows
  std::condition_variable wake;
  // From the program's thread.
  bool haveBoard = false;
  std::string json;
  std::vector<Message> fields;
  std::deque<std::string> events;
  std::uint64_t dropped = 0;
  bool stopping = false;
  Clock::time_point deadline;
  // From the library's callbacks.
  bool connected = false;
  std::uint64_t connections = 0;  // accepted so far
  int inflight = 0;
  std::string tlsError;  // the library's last error line
  std::string lastTrouble;
  // What the broker was given on the current connection.
  std::uint64_t sentConnection = 0;
  std::string sentJson;
  std::vector<Message> sentFields;
  bool offlineSent = false;
  // The threads' ends.
  bool finished = false;  // the feeder is done: the connection may close
  bool ioDone = false;
  int threadsDone = 0;
  std::thread io, feeder;

  ~Mqtt() {
    if (mosq) mosquitto_destroy(mosq);
    if (libraryUp) mosquitto_lib_cleanup();
  }
};

namespace {

// Shown in the title while it lasts; the last one is told at the end.
void Tell(Mqtt& m, const std::string& what) {
  {
    std::lock_guard lock(m.mutex);
    m.lastTrouble = what;
  }
  ReportTrouble(kSource, what);
}

void OnConnect(mosquitto*, void* data, int rc) {
  auto& m = *static_cast<Mqtt*>(data);
  if (rc != 0) {
    Tell(m, "the broker at " + m.where + " refused the connection (" +
                mosquitto_connack_string(rc) + ")");
    return;
  }
  {
    std::lock_guard lock(m.mutex);
    m.connected = true;
    ++m.connections;
  }
  ClearTrouble(kSource);
  m.wake.notify_all();
}

// The feeder is woken only when an acknowledgement lets it go on: room
// for what waits, or the end.
void OnPublish(mosquitto*, void* data, int) {
  auto& m = *static_cast<Mqtt*>(data);
  bool wake;
  {
    std::lock_guard lock(m.mutex);
    wake = m.inflight == kMaxInflight || m.stopping;
    if (m.inflight > 0) --m.inflight;
  }
  if (wake) m.wake.notify_all();
}

// Only the library's errors are kept (the TLS check's reason); nothing it
// logs holds the password.
void OnLog(mosquitto*, void* data, int level, const char* text) {
  if (level != MOSQ_LOG_ERR || !text) return;
  auto& m = *static_cast<Mqtt*>(data);
  std::lock_guard lock(m.mutex);
  m.tlsError = text;
}

std::string LastLibraryError(Mqtt& m) {
  std::lock_guard lock(m.mutex);
  return m.tlsError;
}

// Why an attempt or a connection ended, told once.
void TellFailure(Mqtt& m, int rc, int err, bool wasConnected) {
  if (wasConnected) {
    Tell(m, "lost the broker at " + m.where + "; reconnecting");
  } else if (rc == MOSQ_ERR_ERRNO) {
    Tell(m, "cannot reach the broker at " + m.where + " (" + std::strerror(err) + ")");
  } else if (rc == MOSQ_ERR_EAI) {
    Tell(m, "cannot find the broker's host '" + m.broker.host + "'");
  } else if (rc == MOSQ_ERR_TLS) {
    std::string why = LastLibraryError(m);
    Tell(m, "the TLS check of the broker at " + m.where + " failed" +
                (why.empty() ? std::string() : " (" + why + ")"));
  } else if (rc != MOSQ_ERR_CONN_REFUSED) {  // a refusal was told with its reason
    Tell(m, "cannot reach the broker at " + m.where + " (" + mosquitto_strerror(rc) + ")");
  }
}

// One connection: connects (blocking: this thread does nothing else) and
// runs the network until it ends. True when the broker accepted it.
bool RunConnection(Mqtt& m, bool first) {
  std::uint64_t before;
  {
    std::lock_guard lock(m.mutex);
    before = m.connections;
  }
  int rc = first
               ? mosquitto_connect(m.mosq, m.broker.host.c_str(), m.broker.port, kKeepAliveSeconds)
               : mosquitto_reconnect(m.mosq);
  int err = errno;
  while (rc == MOSQ_ERR_SUCCESS) {
    rc = mosquitto_loop(m.mosq, kLoopMillis, 1);
    err = errno;
  }
  bool accepted, finished;
  {
    std::lock_guard lock(m.mutex);
    accepted = m.connections != before;
    finished = m.finished;
    m.connected = false;
  }
  m.wake.notify_all();
  if (!finished) TellFailure(m, rc, err, accepted);
  return accepted;
}

// Connects and reconnects with a growing pause until the feeder is done;
// at the end one more attempt is made at once when the broker is away.
void RunNetwork(Mqtt& m) {
  Clock::duration backoff = kFirstBackoff;
  bool first = true, lastTry = false;
  for (;;) {
    if (RunConnection(m, first)) backoff = kFirstBackoff;
    first = false;
    std::unique_lock lock(m.mutex);
    if (m.finished || lastTry) break;
    auto resume = Clock::now() + backoff;
    m.wake.wait_until(lock, resume, [&] { return m.stopping; });
    if (m.finished) break;
    lastTry = m.stopping;
    backoff = std::min<Clock::duration>(backoff * 2, kMaxBackoff);
  }
}

bool Room(const Mqtt& m) { return m.inflight < kMaxInflight; }

void Take(Mqtt& m, std::vector<Message>& out, Message message) {
  ++m.inflight;
  out.push_back(std::move(message));
}

// Everything a new connection starts with: status, discovery, the board
// and every field.
void TakeFullState(Mqtt& m, std::vector<Message>& out) {
  const std::string& prefix = m.broker.prefix;
  m.sentConnection = m.connections;
  Take(m, out, {prefix + "/status", std::string(kOnline)});
  if (m.discovery) {
    for (auto& d : DiscoveryMessages(prefix)) Take(m, out, std::move(d));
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
  if (m.json != m.sentJson && Room(m)) {
    Take(m, out, {m.broker.prefix + "/board", m.json});
    m.sentJson = m.json;
  }
  m.sentFields.resize(m.fields.size());
  for (std::size_t i = 0; i < m.fields.size() && Room(m); ++i) {
    if (m.fields[i] == m.sentFields[i]) continue;
    Take(m, out, m.fields[i]);
    m.sentFields[i] = m.fields[i];
  }
}

void TakeEvents(Mqtt& m, std::vector<Message>& out) {
  const std::string topic = m.broker.prefix + "/event";
  if (m.dropped > 0 && Room(m)) {
    Take(m, out,
         {topic,
          EventLine(std::to_string(m.dropped) +
                    " earlier events were dropped while the broker was away"),
          false});
    m.dropped = 0;
  }
  while (!m.events.empty() && Room(m)) {
    Take(m, out, {topic, std::move(m.events.front()), false});
    m.events.pop_front();
  }
}

bool AllGiven(const Mqtt& m) {
  return m.sentConnection == m.connections && m.events.empty() && m.dropped == 0 &&
         (!m.haveBoard || (m.json == m.sentJson && m.fields == m.sentFields));
}

std::vector<Message> TakeBatch(Mqtt& m) {
  std::vector<Message> out;
  if (!m.connected) return out;
  if (m.sentConnection != m.connections) {
    m.offlineSent = false;
    TakeFullState(m, out);
  }
  TakeChanges(m, out);
  TakeEvents(m, out);
  if (m.stopping && out.empty() && !m.offlineSent && m.inflight == 0 && AllGiven(m)) {
    Take(m, out, {m.broker.prefix + "/status", std::string(kOffline)});
    m.offlineSent = true;
  }
  return out;
}

// A message the library refused is not waited for. One it took while the
// connection was going stays with it and goes out after a reconnect.
void Send(Mqtt& m, const std::vector<Message>& batch) {
  for (const Message& msg : batch) {
    int rc =
        mosquitto_publish(m.mosq, nullptr, msg.topic.c_str(), static_cast<int>(msg.payload.size()),
                          msg.payload.data(), kQos, msg.retain);
    if (rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_NO_CONN) continue;
    {
      std::lock_guard lock(m.mutex);
      --m.inflight;
    }
    Tell(m, "cannot publish " + msg.topic + " (" + mosquitto_strerror(rc) + ")");
  }
}

bool FeederDone(const Mqtt& m, Clock::time_point now) {
  if (!m.stopping) return false;
  if (now >= m.deadline || m.ioDone) return true;
  return m.connected && m.offlineSent && m.inflight == 0;
}

// Hands the board and the events to the library while connected; at the
// end waits for what is queued and "offline" until the deadline.
void RunFeeder(Mqtt& m) {
  std::unique_lock lock(m.mutex);
  for (;;) {
    if (FeederDone(m, Clock::now())) break;
    auto batch = TakeBatch(m);
    if (batch.empty()) {
      if (m.stopping) {
        m.wake.wait_until(lock, m.deadline);
      } else {
        m.wake.wait(lock);
      }
      continue;
    }
    lock.unlock();
    Send(m, batch);
    lock.lock();
  }
  m.finished = true;
  lock.unlock();
  m.wake.notify_all();
  mosquitto_disconnect(m.mosq);  // ends the network thread's loop
}

void ThreadEnded(Mqtt& m, bool network) {
  {
    std::lock_guard lock(m.mutex);
    ++m.threadsDone;
    if (network) m.ioDone = true;
  }
  m.wake.notify_all();
}

bool ReadPassword(Mqtt& m, const MqttOptions& o, std::string& password, bool& have) {
  have = false;
  if (o.passwordFile.empty()) {
    const char* env = std::getenv(kPasswordVariable);
    if (env) password = env;
    have = env != nullptr;
    return true;
  }
  std::ifstream in(o.passwordFile, std::ios::binary);
  if (!in) {
    Tell(m, "cannot read the password file '" + o.passwordFile + "': " + std::strerror(errno));
    return false;
  }
  std::string text(kMaxPasswordBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxPasswordBytes) {
    Tell(m, "the password file '" + o.passwordFile + "' is too long");
    return false;
  }
  password = text.substr(0, text.find_first_of("\r\n"));  // the first line
  have = true;
  return true;
}

bool Configure(Mqtt& m, const MqttOptions& o) {
  std::string password;
  bool havePassword = false;
  if (!ReadPassword(m, o, password, havePassword)) return false;
  if (!o.passwordFile.empty() && o.user.empty()) {
    Tell(m, "--mqtt-password-file needs --mqtt-user");
    return false;
  }
  if (!o.caFile.empty() && !m.broker.tls) {
    Tell(m, "--mqtt-cafile is for mqtts:// URLs");
    return false;
  }
  mosquitto_lib_init();
  m.libraryUp = true;
  m.mosq = mosquitto_new(nullptr, true, &m);
  if (!m.mosq) {
    Tell(m, "cannot start the client");
    return false;
  }
  mosquitto_threaded_set(m.mosq, true);
  mosquitto_max_inflight_messages_set(m.mosq, kMaxInflight);
  mosquitto_connect_callback_set(m.mosq, OnConnect);
  mosquitto_publish_callback_set(m.mosq, OnPublish);
  mosquitto_log_callback_set(m.mosq, OnLog);
  const std::string status = m.broker.prefix + "/status";
  mosquitto_will_set(m.mosq, status.c_str(), static_cast<int>(kOffline.size()), kOffline.data(),
                     kQos, true);
  if (!o.user.empty() &&
      mosquitto_username_pw_set(m.mosq, o.user.c_str(),
                                havePassword ? password.c_str() : nullptr) != MOSQ_ERR_SUCCESS) {
    Tell(m, "the user name or password cannot be used");
    return false;
  }
  if (m.broker.tls) {
    // Without a CA file, the system's certificates (the library takes TLS
    // only with a file or a folder named).
    int rc =
        o.caFile.empty()
            ? mosquitto_tls_set(m.mosq, nullptr, kSystemCertificates, nullptr, nullptr, nullptr)
            : mosquitto_tls_set(m.mosq, o.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (rc == MOSQ_ERR_SUCCESS && o.caFile.empty()) {
      rc = mosquitto_int_option(m.mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    }
    if (rc != MOSQ_ERR_SUCCESS) {
      Tell(m, "cannot use the CA file '" + (o.caFile.empty() ? kSystemCertificates : o.caFile) +
                  "' (" + mosquitto_strerror(rc) + ")");
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseMqttOption(std::string_view arg, MqttOptions& o, std::string& error) {
  if (arg == "--mqtt-discovery") return o.discovery = true;
  auto value = [&](std::string_view key, std::string& into) {
    if (arg.substr(0, key.size()) != key) return false;
    into = arg.substr(key.size());
    if (into.empty()) error = std::string(key) + " needs a value";
    return true;
  };
  return value("--mqtt=", o.url) || value("--mqtt-user=", o.user) ||
         value("--mqtt-password-file=", o.passwordFile) || value("--mqtt-cafile=", o.caFile);
}

MqttHandle::MqttHandle() = default;
MqttHandle::MqttHandle(MqttHandle&&) noexcept = default;
MqttHandle& MqttHandle::operator=(MqttHandle&&) noexcept = default;

MqttHandle::~MqttHandle() {
  if (!mqtt) return;
  Mqtt& m = *mqtt;
  std::unique_lock lock(m.mutex);
  m.stopping = true;
  m.deadline = Clock::now() + kEndWait;
  m.wake.notify_all();
  // A connect that hangs (a host that never answers) cannot be cut short:
  // its thread is let go and ends with the process.
  bool ended =
      m.wake.wait_until(lock, m.deadline + kEndWait / 2, [&] { return m.threadsDone == 2; });
  std::uint64_t lost = m.events.size() + m.dropped;
  bool unconfirmed = m.inflight > 0;  // handed over, never acknowledged
  std::string trouble = m.connected ? std::string() : m.lastTrouble;
  lock.unlock();
  for (auto* t : {&m.feeder, &m.io}) {
    if (ended) {
      t->join();
    } else {
      t->detach();
    }
  }
  if (lost == 0 && !unconfirmed) return;
  std::string why = trouble.empty()
                        ? "the broker at " + m.where + " did not confirm everything at the end"
                        : trouble;
  ReportTrouble(kSource, why);
  for (std::uint64_t i = 0; i < lost; ++i) ReportTrouble(kSource, why, kLostEvent);
}

void StartMqtt(MqttHandle& handle, const MqttOptions& o) {
  auto m = std::make_shared<Mqtt>();
  std::string error;
  if (!ParseBrokerUrl(o.url, m->broker, error)) {
    Tell(*m, error);
    return;
  }
  m->where = m->broker.host + ":" + std::to_string(m->broker.port);
  m->discovery = o.discovery;
  if (!Configure(*m, o)) return;
  m->io = std::thread([m] {
    RunNetwork(*m);
    ThreadEnded(*m, true);
  });
  m->feeder = std::thread([m] {
    RunFeeder(*m);
    ThreadEnded(*m, false);
  });
  handle.mqtt = std::move(m);
}

bool MqttOn(const MqttHandle& handle) { return handle.mqtt != nullptr; }

void UpdateMqtt(MqttHandle& handle, const pc::board::Board& board, const std::string& json) {
  if (!handle.mqtt) return;
  Mqtt& m = *handle.mqtt;
  auto fields = FieldMessages(m.broker.prefix, board);
  {
    std::lock_guard lock(m.mutex);
    m.haveBoard = true;
    m.json = json;
    m.fields = std::move(fields);
  }
  m.wake.notify_all();
}

void MqttEvent(MqttHandle& handle, std::string_view text) {
  if (!handle.mqtt) return;
  Mqtt& m = *handle.mqtt;
  std::string line = EventLine(text);
  {
    std::lock_guard lock(m.mutex);
    m.events.push_back(std::move(line));
    if (m.events.size() > kMaxEvents) {
      m.events.pop_front();
      ++m.dropped;
    }
  }
  m.wake.notify_all();
}

bool MqttDelivered(const MqttHandle& handle) {
  if (!handle.mqtt) return false;
  Mqtt& m = *handle.mqtt;
  std::lock_guard lock(m.mutex);
  return m.connected && m.inflight == 0 && AllGiven(m);
}

}  // namespace host::onair
