#include "host/onair/mqtt_client.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "host/onair/text.h"
#include "host/onair/trouble.h"

namespace host::onair {
namespace {

using Clock = MqttClock;

constexpr std::string_view kSource = "mqtt";
constexpr int kQos = 1;
constexpr int kKeepAliveSeconds = 15;
// Messages handed to the library and not yet acknowledged; beyond them the
// board waits (only its latest state goes) and events queue here.
constexpr int kMaxInflight = 20;
// Acknowledgements are read when the thread next wakes to publish; only
// after this long without a change does it wait on the socket as well.
constexpr auto kQuiet = std::chrono::milliseconds(1500);
// A socket that is waited on is looked at this often at least, so that the
// keep-alive ping goes out well within the broker's limit.
constexpr auto kIdleWake = std::chrono::milliseconds(kKeepAliveSeconds * 1000 / 5);
// Packets read in one go at most: a broker that never stops sending does
// not keep the thread from publishing.
constexpr int kMaxReads = 1000;
constexpr auto kFirstBackoff = std::chrono::seconds(1);
constexpr auto kMaxBackoff = std::chrono::seconds(30);
constexpr std::string_view kOnline = "online";
constexpr std::string_view kOffline = "offline";

void OnConnect(mosquitto*, void* data, int rc) {
  auto& m = *static_cast<Mqtt*>(data);
  if (rc != 0) {
    TellMqtt(m, "the broker at " + m.where + " refused the connection (" +
                    mosquitto_connack_string(rc) + ")");
    return;
  }
  {
    std::lock_guard lock(m.mutex);
    m.connected = true;
    ++m.connections;
  }
  ClearTrouble(kSource);
}

void OnPublish(mosquitto*, void* data, int) {
  auto& m = *static_cast<Mqtt*>(data);
  std::lock_guard lock(m.mutex);
  if (m.inflight > 0) --m.inflight;
}

// Only the library's errors are kept (the TLS check's reason); nothing it
// logs holds the password. Set only while connecting: the library formats
// every line it logs for a callback that is set.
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

// Why an attempt or a connection ended, told once. Once a loss was told,
// attempts that cannot reach the broker are that same trouble.
void TellFailure(Mqtt& m, int rc, int err, bool wasConnected, bool lostBefore) {
  if (wasConnected) {
    TellMqtt(m, "lost the broker at " + m.where + "; reconnecting");
  } else if (rc == MOSQ_ERR_EAI) {
    TellMqtt(m, "cannot find the broker's host '" + m.broker.host + "'");
  } else if (rc == MOSQ_ERR_TLS) {
    std::string why = LastLibraryError(m);
    TellMqtt(m, "the TLS check of the broker at " + m.where + " failed" +
                    (why.empty() ? std::string() : " (" + why + ")"));
  } else if (rc == MOSQ_ERR_CONN_REFUSED || lostBefore) {
    // A refusal was told with its reason; an outage with the loss.
  } else if (rc == MOSQ_ERR_ERRNO) {
    TellMqtt(m, "cannot reach the broker at " + m.where + " (" + std::strerror(err) + ")");
  } else {
    TellMqtt(m, "cannot reach the broker at " + m.where + " (" + mosquitto_strerror(rc) + ")");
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

}  // namespace

bool MqttAllGiven(const Mqtt& m) {
  return m.sentConnection == m.connections && m.events.empty() && m.dropped == 0 &&
         (!m.haveBoard || (m.json == m.sentJson && m.fields == m.sentFields));
}

namespace {

std::vector<Message> TakeBatch(Mqtt& m) {
  std::vector<Message> out;
  if (!m.connected) return out;
  if (m.sentConnection != m.connections) {
    m.offlineSent = false;
    TakeFullState(m, out);
  }
  TakeChanges(m, out);
  TakeEvents(m, out);
  if (m.stopping && out.empty() && !m.offlineSent && m.inflight == 0 && MqttAllGiven(m)) {
    Take(m, out, {m.broker.prefix + "/status", std::string(kOffline)});
    m.offlineSent = true;
  }
  return out;
}

// The library keeps a message it took when the connection fails under it,
// and sends it again after a reconnect.
bool KeptByLibrary(int rc) {
  return rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST ||
         rc == MOSQ_ERR_ERRNO;
}

// Holds back the socket's partial segments while a batch is written, so
// that the messages of one change go out together.
void Cork(const Mqtt& m, bool on) {
  const int value = on ? 1 : 0;
  (void)::setsockopt(mosquitto_socket(m.mosq), IPPROTO_TCP, TCP_CORK, &value, sizeof value);
}

// Publishes the batch at once (the library writes to the socket itself);
// a message the library refused is not waited for. False when a write
// failed: the connection is going.
bool Send(Mqtt& m, const std::vector<Message>& batch) {
  bool written = true;
  const bool together = batch.size() > 1;
  if (together) Cork(m, true);
  for (const Message& msg : batch) {
    int rc =
        mosquitto_publish(m.mosq, nullptr, msg.topic.c_str(), static_cast<int>(msg.payload.size()),
                          msg.payload.data(), kQos, msg.retain);
    if (rc != MOSQ_ERR_SUCCESS) written = false;
    if (KeptByLibrary(rc)) continue;
    {
      std::lock_guard lock(m.mutex);
      --m.inflight;
    }
    TellMqtt(m, "cannot publish " + msg.topic + " (" + mosquitto_strerror(rc) + ")");
  }
  if (together) Cork(m, false);
  return written;
}

// More waits to be read: in the socket, or already in the TLS layer, where
// poll does not see it.
bool MoreToRead(Mqtt& m) {
  if (m.broker.tls) {
    auto* ssl = static_cast<SSL*>(mosquitto_ssl_get(m.mosq));
    if (ssl && SSL_pending(ssl) > 0) return true;
  }
  pollfd p{mosquitto_socket(m.mosq), POLLIN, 0};
  return p.fd >= 0 && ::poll(&p, 1, 0) > 0;
}

// Reads what the broker sent (acknowledgements, the connection's answer,
// the TLS handshake) until nothing more waits.
int ReadAll(Mqtt& m) {
  for (int i = 0; i < kMaxReads; ++i) {
    int rc = mosquitto_loop_read(m.mosq, 1);
    if (rc != MOSQ_ERR_SUCCESS) return rc;
    if (!MoreToRead(m)) break;
  }
  return MOSQ_ERR_SUCCESS;
}

void DrainWake(const Mqtt& m) {
  std::uint64_t count;
  if (::read(m.wakeFd, &count, sizeof count) < 0) {
    // Nothing to take: a wake already taken.
  }
}

bool Done(const Mqtt& m, Clock::time_point now) {
  if (!m.stopping) return false;
  return now >= m.deadline || (m.connected && m.offlineSent && m.inflight == 0);
}

// Keeps the thread on the processor the program's thread hands work over
// from: waking a thread where the processor is awake costs a fraction of
// waking an idle one.
void Follow(int cpu, int& pinned) {
  if (cpu < 0 || cpu == pinned) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  pinned = ::sched_setaffinity(0, sizeof set, &set) == 0 ? cpu : -1;
}

// What the session waits for next.
struct Wait {
  bool socket = false;  // the broker's answers
  Clock::duration timeout{};
};

Wait NextWait(const Mqtt& m, Clock::time_point now, Clock::time_point lastSend, bool troubled) {
  Wait w;
  w.socket = !m.connected || m.stopping || !Room(m) || troubled || now - lastSend >= kQuiet;
  if (m.stopping) {
    w.timeout = std::min<Clock::duration>(m.deadline - now, kIdleWake);
  } else if (w.socket) {
    w.timeout = kIdleWake;
  } else {
    w.timeout = lastSend + kQuiet - now;
  }
  w.timeout = std::max<Clock::duration>(w.timeout, Clock::duration::zero());
  return w;
}

// Sleeps until a change, the end, the broker's answers or the timeout.
void Sleep(Mqtt& m, const Wait& w) {
  const int sock = mosquitto_socket(m.mosq);
  short events = 0;
  if (w.socket) events |= POLLIN;
  if (mosquitto_want_write(m.mosq)) events |= POLLOUT;
  std::array<pollfd, 2> fds{{{m.wakeFd, POLLIN, 0}, {events ? sock : -1, events, 0}}};
  auto millis = std::chrono::ceil<std::chrono::milliseconds>(w.timeout).count();
  if (::poll(fds.data(), fds.size(), static_cast<int>(millis)) > 0 && fds[0].revents) {
    DrainWake(m);
  }
}

// One connection, from the connect's return to its end: reads the broker's
// answers, publishes each change as it comes, and sleeps between them.
// The library's code for why the connection ended; success at the end.
int RunSession(Mqtt& m) {
  Clock::time_point lastSend = Clock::now() - kQuiet;
  bool troubled = false, quietLog = false;
  int pinned = -1;
  for (;;) {
    int rc = ReadAll(m);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_misc(m.mosq);
    if (rc != MOSQ_ERR_SUCCESS) return rc;
    std::vector<Message> batch;
    bool connected;
    int cpu;
    Clock::time_point now = Clock::now();
    {
      std::lock_guard lock(m.mutex);
      if (Done(m, now)) break;
      connected = m.listening = m.connected;
      m.signalled = false;
      batch = TakeBatch(m);
      cpu = m.programCpu;
    }
    Follow(cpu, pinned);
    if (connected && !quietLog) {
      quietLog = true;
      mosquitto_log_callback_set(m.mosq, nullptr);
    }
    if (!batch.empty()) lastSend = now;
    if (!Send(m, batch)) troubled = true;
    Wait wait;
    {
      std::lock_guard lock(m.mutex);
      wait = NextWait(m, now, lastSend, troubled);
    }
    if (mosquitto_want_write(m.mosq)) {
      rc = mosquitto_loop_write(m.mosq, 1);
      if (rc != MOSQ_ERR_SUCCESS) return rc;
    }
    Sleep(m, wait);
  }
  mosquitto_disconnect(m.mosq);
  return MOSQ_ERR_SUCCESS;
}

}  // namespace

namespace {

// Waits out the pause before the next attempt; true when the end came.
bool Pause(Mqtt& m, Clock::duration backoff) {
  {
    std::lock_guard lock(m.mutex);
    if (m.stopping) return true;
  }
  pollfd p{m.wakeFd, POLLIN, 0};
  auto millis = std::chrono::ceil<std::chrono::milliseconds>(backoff).count();
  if (::poll(&p, 1, static_cast<int>(millis)) > 0) DrainWake(m);
  std::lock_guard lock(m.mutex);
  return m.stopping;
}

}  // namespace

Mqtt::~Mqtt() {
  if (mosq) mosquitto_destroy(mosq);
  if (libraryUp) mosquitto_lib_cleanup();
  if (wakeFd >= 0) ::close(wakeFd);
}

void TellMqtt(Mqtt& m, const std::string& what) {
  {
    std::lock_guard lock(m.mutex);
    m.lastTrouble = what;
  }
  ReportTrouble(kSource, what);
}

void WakeMqtt(const Mqtt& m) {
  const std::uint64_t one = 1;
  if (::write(m.wakeFd, &one, sizeof one) < 0) {
    // The counter is full: the thread has been woken already.
  }
}

void SetMqttCallbacks(Mqtt& m) {
  mosquitto_max_inflight_messages_set(m.mosq, kMaxInflight);
  mosquitto_connect_callback_set(m.mosq, OnConnect);
  mosquitto_publish_callback_set(m.mosq, OnPublish);
}

int MqttQos() { return kQos; }

// Connects and reconnects with a growing pause until the end; at the end
// one more attempt is made at once when the broker is away.
void RunMqttClient(Mqtt& m) {
  Clock::duration backoff = kFirstBackoff;
  bool first = true, lastTry = false;
  bool lost = false;  // a connection was accepted and ended
  for (;;) {
    std::uint64_t before;
    {
      std::lock_guard lock(m.mutex);
      before = m.connections;
    }
    mosquitto_log_callback_set(m.mosq, OnLog);
    // Blocking: this thread has nothing else to do meanwhile.
    int rc =
        first ? mosquitto_connect(m.mosq, m.broker.host.c_str(), m.broker.port, kKeepAliveSeconds)
              : mosquitto_reconnect(m.mosq);
    int err = errno;
    if (rc == MOSQ_ERR_SUCCESS) {
      rc = RunSession(m);
      err = errno;
    }
    first = false;
    bool accepted, late;
    {
      std::lock_guard lock(m.mutex);
      accepted = m.connections != before;
      late = m.stopping && Clock::now() >= m.deadline;
      m.connected = m.listening = false;
    }
    if (rc == MOSQ_ERR_SUCCESS) break;  // the end was delivered or is due
    TellFailure(m, rc, err, accepted, lost);
    lost = lost || accepted;
    if (accepted) backoff = kFirstBackoff;
    if (lastTry || late) break;
    lastTry = Pause(m, backoff);
    backoff = std::min<Clock::duration>(backoff * 2, kMaxBackoff);
  }
  {
    std::lock_guard lock(m.mutex);
    m.done = true;
  }
  m.ended.notify_all();
}

}  // namespace host::onair
