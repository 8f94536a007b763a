#include "host/onair/mqtt_client.h"

#include <mqtt_protocol.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "host/common/trouble.h"
#include "host/onair/mqtt_socket.h"
#include "host/onair/mqtt_texts.h"
#include "host/onair/text.h"

namespace host::onair {
namespace {

using Clock = MqttClock;

constexpr std::string_view kSource = "mqtt";
constexpr int kQos = 1;
constexpr int kKeepAliveSeconds = 15;
// Messages handed to the library and not yet acknowledged; beyond them the
// board waits (only its latest state goes) and events queue here.
constexpr int kMaxInflight = 20;
// The largest packet the broker may send (told to it in the connect); what
// it sends is acknowledgements and instance ids.
constexpr std::uint32_t kMaxPacket = 64 * 1024;
// The library itself takes any size the broker announces: bytes read
// beyond this without a whole packet end the connection.
constexpr std::uint64_t kMaxUnfinished = 2 * std::uint64_t{kMaxPacket};
// Acknowledgements are read when the thread next wakes to publish; only
// after this long without a change does it wait on the socket as well.
constexpr auto kQuiet = std::chrono::milliseconds(1500);
// A socket that is waited on is looked at this often at least, so that the
// keep-alive ping goes out well within the broker's limit.
constexpr auto kIdleWake = std::chrono::milliseconds(kKeepAliveSeconds * 1000 / 5);
// Reads in one go at most: a broker that never stops sending does not keep
// the thread from publishing.
constexpr int kMaxReads = 1000;
constexpr auto kFirstBackoff = std::chrono::seconds(1);
constexpr auto kMaxBackoff = std::chrono::seconds(30);
// Nothing acknowledged for this long is trouble.
constexpr auto kAckLimit = std::chrono::seconds(10);
// The instance id goes out this often; another one seen within the window
// is a conflict.
constexpr auto kInstanceEvery = std::chrono::seconds(5);
constexpr auto kConflictWindow = std::chrono::seconds(15);
constexpr int kFirstBrokerReason = 0x80;  // reason codes from here are refusals
constexpr std::string_view kOnline = "online";
constexpr std::string_view kOffline = "offline";

// Why an attempt or a session ended, beside the library's codes.
constexpr int kTimedOut = -1000;     // no CONNACK within the connect deadline
constexpr int kOversize = -1001;     // the broker sent more than a packet may hold
constexpr int kUnreachable = -1002;  // the broker did not answer (Mqtt::unreachable)
constexpr int kEndedFirst = -1003;   // the end's deadline passed first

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

std::string Seconds(Clock::duration d) {
  return std::to_string(std::chrono::ceil<std::chrono::seconds>(d).count()) + " s";
}

// Why an attempt or a connection ended, told once. Once a loss was told,
// attempts that cannot reach the broker are that same trouble.
void TellFailure(Mqtt& m, int rc, int err, bool wasConnected, bool lostBefore) {
  const std::string& at = m.where;
  if (rc == kEndedFirst) {
    // Nothing more to tell: the end is told at the end.
  } else if (rc == kUnreachable) {
    if (!lostBefore) TellMqtt(m, m.unreachable);
  } else if (rc == kOversize) {
    TellMqtt(m, "the broker at " + at + " sent a packet larger than " +
                    std::to_string(kMaxUnfinished / 1024) + " KB (reconnecting)");
  } else if (wasConnected) {
    TellMqtt(m, "lost the broker at " + at + " (reconnecting)");
  } else if (rc == kTimedOut) {
    TellMqtt(m, "the broker at " + at + " did not answer within " + Seconds(m.connectTimeout));
  } else if (rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_TLS_HANDSHAKE) {
    const std::string& why = m.libraryError;
    TellMqtt(m, "the TLS check of the broker at " + at + " failed" +
                    (why.empty() ? std::string() : " (" + why + ")"));
  } else if (rc == MOSQ_ERR_CONN_REFUSED || m.connectRefused) {
    // The refusal was told with its reason.
  } else if (!m.broker.tls && SpeaksTls(m.broker.host, m.broker.port)) {
    TellMqtt(m, "the broker's port " + at + " speaks TLS: use mqtts://");
  } else if (!lostBefore) {
    TellMqtt(m, "cannot reach the broker at " + at + " (" + LibraryErrorText(rc, err) + ")");
  }
}

bool Room(const Mqtt& m) { return m.inflight < kMaxInflight; }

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

std::string MqttProblems(const Mqtt& m, Clock::time_point now) {
  std::vector<std::string> parts;
  if (!m.connectionTrouble.empty()) parts.push_back(m.connectionTrouble);
  if (m.refused > 0) {
    parts.push_back("the broker at " + m.where + " refuses what it is sent (" + m.refusedWhy + ")");
  }
  if (m.connected && !m.unacked.empty() && now - m.unacked.front().sent >= kAckLimit) {
    parts.push_back("the broker at " + m.where + " has confirmed nothing for " +
                    std::to_string(std::chrono::seconds(kAckLimit).count()) + " s");
  }
  if (now < m.conflictUntil) {
    parts.push_back("another program publishes under '" + m.broker.prefix + "'");
  }
  return Joined(parts);
}

namespace {

std::vector<Message> TakeBatch(Mqtt& m, Clock::time_point now) {
  std::vector<Message> out;
  if (!m.connected) return out;
  if (m.sentConnection != m.connections) {
    m.offlineSent = false;
    TakeFullState(m, out, now);
  }
  if (now >= m.nextInstance && Room(m)) {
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

// The library keeps a message it took when the connection fails under it,
// and sends it again after a reconnect.
bool KeptByLibrary(int rc) {
  return rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST ||
         rc == MOSQ_ERR_ERRNO;
}

// Publishes the batch (the library writes to the socket itself); a message
// the library refused is not waited for. False when a write failed: the
// connection is going.
bool Send(Mqtt& m, const std::vector<Message>& batch, Clock::time_point now) {
  bool written = true;
  const std::string eventTopic = m.broker.prefix + "/event";
  for (const Message& msg : batch) {
    int mid = 0;
    int rc =
        mosquitto_publish_v5(m.mosq, &mid, msg.topic.c_str(), static_cast<int>(msg.payload.size()),
                             msg.payload.data(), kQos, msg.retain, nullptr);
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

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return fd >= 0 && ::poll(&p, 1, 0) > 0;
}

// Bytes the library read without finishing a packet: the broker announced
// a larger one than it was allowed. Measured by the socket's own count.
struct ReadGuard {
  std::uint64_t taken = 0;
  std::uint64_t unfinished = 0;
  ReadWatch watch;  // cuts a read that goes on and on
};

bool Overrun(ReadGuard& g, int fd, bool finished) {
  std::uint64_t taken = BytesTaken(fd);
  if (taken == 0) return false;  // the system cannot say
  std::uint64_t read = taken > g.taken ? taken - g.taken : 0;
  g.taken = taken;
  g.unfinished = finished ? 0 : g.unfinished + read;
  return g.unfinished > kMaxUnfinished;
}

// Reads what the broker sent (acknowledgements, the connection's answer,
// the TLS handshake) until nothing more waits. The library reads until
// its socket and its TLS layer are empty, as long as errno does not hold
// an earlier EAGAIN.
int ReadAll(Mqtt& m, ReadGuard& guard) {
  const int fd = mosquitto_socket(m.mosq);
  for (int i = 0; i < kMaxReads; ++i) {
    std::uint64_t before = m.packetsRead;
    ArmRead(guard.watch, fd, kMaxUnfinished - std::min(guard.unfinished, kMaxUnfinished));
    errno = 0;
    int rc = mosquitto_loop_read(m.mosq, 1);
    const bool cut = DisarmRead(guard.watch);
    if (cut || (rc == MOSQ_ERR_SUCCESS && Overrun(guard, fd, m.packetsRead != before))) {
      // Closed at once: the broker may well go on sending.
      mosquitto_disconnect_v5(m.mosq, MQTT_RC_PACKET_TOO_LARGE, nullptr);
      return kOversize;
    }
    if (rc != MOSQ_ERR_SUCCESS) return rc;
    if (!Readable(mosquitto_socket(m.mosq))) break;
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

// What the session waits for next.
struct Wait {
  bool socket = false;  // the broker's answers
  Clock::duration timeout{};
};

// Under the lock: the next moment something is due (the instance id, the
// end of a conflict, an acknowledgement overdue, the connect deadline).
Clock::time_point NextDue(const Mqtt& m, Clock::time_point now, Clock::time_point connectBy) {
  Clock::time_point due = now + kIdleWake;
  if (!m.connected) due = std::min(due, connectBy);
  if (m.connected) due = std::min(due, m.nextInstance);
  if (m.conflictUntil > now) due = std::min(due, m.conflictUntil);
  if (!m.unacked.empty() && m.unacked.front().sent + kAckLimit > now) {
    due = std::min(due, m.unacked.front().sent + kAckLimit);
  }
  if (m.stopping) due = std::min(due, m.deadline);
  return due;
}

Wait NextWait(const Mqtt& m, Clock::time_point now, Clock::time_point lastSend,
              Clock::time_point connectBy, bool troubled) {
  Wait w;
  w.socket = !m.connected || m.stopping || !Room(m) || troubled || now - lastSend >= kQuiet;
  Clock::time_point due = NextDue(m, now, connectBy);
  if (!w.socket) due = std::min(due, lastSend + kQuiet);
  w.timeout = std::max<Clock::duration>(due - now, Clock::duration::zero());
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
// The library's code (or kTimedOut, kOversize) for why the connection
// ended; success at the end.
int RunSession(Mqtt& m, Clock::time_point connectBy, ReadWatch& watch) {
  KeepReceiveSmall(mosquitto_socket(m.mosq));
  ReadGuard guard{BytesTaken(mosquitto_socket(m.mosq)), 0, watch};
  Clock::time_point lastSend = Clock::now() - kQuiet;
  bool troubled = false, quietLog = false;
  for (;;) {
    int rc = ReadAll(m, guard);
    if (rc != MOSQ_ERR_SUCCESS) return rc;
    std::vector<Message> batch;
    bool connected;
    Clock::time_point now = Clock::now();
    {
      std::lock_guard lock(m.mutex);
      if (Done(m, now)) break;
      connected = m.listening = m.connected;
      m.signalled = false;
      batch = TakeBatch(m, now);
    }
    // Before the broker's answer only the connect deadline counts: the
    // library's keep-alive would end the attempt sooner.
    if (connected) {
      rc = mosquitto_loop_misc(m.mosq);
      if (rc != MOSQ_ERR_SUCCESS) return rc;
    } else if (now >= connectBy) {
      return kTimedOut;
    }
    if (connected && !quietLog) {
      quietLog = true;
      mosquitto_log_callback_set(m.mosq, nullptr);
    }
    if (!batch.empty()) lastSend = now;
    if (!Send(m, batch, now)) troubled = true;
    ShowMqtt(m);
    Wait wait;
    {
      std::lock_guard lock(m.mutex);
      wait = NextWait(m, now, lastSend, connectBy, troubled);
    }
    if (mosquitto_want_write(m.mosq)) {
      rc = mosquitto_loop_write(m.mosq, 1);
      if (rc != MOSQ_ERR_SUCCESS) return rc;
    }
    Sleep(m, wait);
  }
  mosquitto_disconnect_v5(m.mosq, MQTT_RC_NORMAL_DISCONNECTION, nullptr);
  return MOSQ_ERR_SUCCESS;
}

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

// The connect's deadline: the attempt's own, and at the end no later than
// the end's.
Clock::time_point ConnectBy(Mqtt& m, Clock::time_point start) {
  std::lock_guard lock(m.mutex);
  Clock::time_point by = start + m.connectTimeout;
  return m.stopping ? std::min(by, m.deadline) : by;
}

// Makes sure the broker answers at all within the deadline (the library's
// connect would wait as long as the system lets it), then lets the library
// connect: the first time with the connect's properties, which it keeps.
int Attempt(Mqtt& m, bool first, Clock::time_point& connectBy, const mosquitto_property* props) {
  const Clock::time_point start = Clock::now();
  connectBy = ConnectBy(m, start);
  for (;;) {
    Reach r = ReachBroker(m.broker.host, m.broker.port, connectBy, m.wakeFd);
    if (r.ok) break;
    if (r.ended) {
      DrainWake(m);  // the end: try on until its deadline
      connectBy = ConnectBy(m, start);
      continue;
    }
    {
      std::lock_guard lock(m.mutex);
      if (m.stopping && Clock::now() >= m.deadline) return kEndedFirst;
    }
    if (r.timedOut) {
      m.unreachable =
          "the broker at " + m.where + " did not answer within " + Seconds(m.connectTimeout);
    } else if (r.unknownHost) {
      m.unreachable = "cannot find the broker's host '" + m.broker.host + "'";
    } else {
      m.unreachable = "cannot reach the broker at " + m.where + " (" + r.problem + ")";
    }
    return kUnreachable;
  }
  m.libraryError.clear();
  m.connectRefused = false;
  mosquitto_log_callback_set(m.mosq, OnLog);
  // Blocking, but the broker has just answered.
  return first ? mosquitto_connect_bind_v5(m.mosq, m.broker.host.c_str(), m.broker.port,
                                           kKeepAliveSeconds, nullptr, props)
               : mosquitto_reconnect(m.mosq);
}

}  // namespace

Mqtt::~Mqtt() {
  if (mosq) mosquitto_destroy(mosq);
  if (libraryUp) mosquitto_lib_cleanup();
  if (wakeFd >= 0) ::close(wakeFd);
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

void WakeMqtt(const Mqtt& m) {
  const std::uint64_t one = 1;
  if (::write(m.wakeFd, &one, sizeof one) < 0) {
    // The counter is full: the thread has been woken already.
  }
}

bool SetMqttCallbacks(Mqtt& m) {
  if (mosquitto_int_option(m.mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5) !=
      MOSQ_ERR_SUCCESS) {
    return false;
  }
  mosquitto_max_inflight_messages_set(m.mosq, kMaxInflight);
  mosquitto_connect_v5_callback_set(m.mosq, OnConnect);
  mosquitto_publish_v5_callback_set(m.mosq, OnPublish);
  mosquitto_message_v5_callback_set(m.mosq, OnMessage);
  mosquitto_subscribe_v5_callback_set(m.mosq, OnSubscribe);
  mosquitto_disconnect_v5_callback_set(m.mosq, OnDisconnect);
  return true;
}

int MqttQos() { return kQos; }

// Connects and reconnects with a growing pause until the end; at the end
// one more attempt is made at once when the broker is away.
void RunMqttClient(Mqtt& m) {
  mosquitto_property* props = nullptr;
  mosquitto_property_add_int32(&props, MQTT_PROP_MAXIMUM_PACKET_SIZE, kMaxPacket);
  ReadWatch watch;
  StartReadWatch(watch);
  Clock::duration backoff = kFirstBackoff;
  bool first = true, lastTry = false;
  bool lost = false;  // a connection was accepted and ended
  for (;;) {
    std::uint64_t before;
    {
      std::lock_guard lock(m.mutex);
      before = m.connections;
    }
    Clock::time_point connectBy;
    int rc = Attempt(m, first, connectBy, props);
    int err = errno;
    if (rc == MOSQ_ERR_SUCCESS) {
      first = false;
      rc = RunSession(m, connectBy, watch);
      err = errno;
    }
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
  mosquitto_property_free_all(&props);
  StopReadWatch(watch);
  {
    std::lock_guard lock(m.mutex);
    m.done = true;
  }
  m.ended.notify_all();
}

}  // namespace host::onair
