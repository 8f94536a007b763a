// A connection's session on the network thread: reads the broker's
// answers, publishes each change as it comes, and keeps the connection
// alive, a turn at each wake of the loop; the connector gets the library
// back when the session ends.
#include <mqtt_protocol.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "host/onair/mqtt_client.h"

namespace host::onair {
namespace {

using Clock = MqttClock;

// Acknowledgements are read when the loop next wakes to publish; only
// after this long without a change does it wait on the socket as well.
constexpr auto kQuiet = std::chrono::milliseconds(1500);
// A socket that is waited on is looked at this often at least, so that the
// keep-alive ping goes out well within the broker's limit.
constexpr auto kIdleWake = std::chrono::milliseconds(kMqttKeepAliveSeconds * 1000 / 5);
// Reads in one go at most: a broker that never stops sending does not keep
// the thread from publishing.
constexpr int kMaxReads = 1000;

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return fd >= 0 && ::poll(&p, 1, 0) > 0;
}

bool Overrun(ReadGuard& g, int fd, bool finished) {
  std::uint64_t taken = BytesTaken(fd);
  if (taken == 0) return false;  // the system cannot say
  std::uint64_t read = taken > g.taken ? taken - g.taken : 0;
  g.taken = taken;
  g.unfinished = finished ? 0 : g.unfinished + read;
  return g.unfinished > kMqttMaxUnfinished;
}

// Reads what the broker sent (acknowledgements, the connection's answer,
// the TLS handshake) until nothing more waits. The library reads until
// its socket and its TLS layer are empty, as long as errno does not hold
// an earlier EAGAIN.
int ReadAll(Mqtt& m, ReadGuard& guard) {
  const int fd = mosquitto_socket(m.mosq);
  for (int i = 0; i < kMaxReads; ++i) {
    std::uint64_t before = m.packetsRead;
    ArmRead(guard.watch, fd, kMqttMaxUnfinished - std::min(guard.unfinished, kMqttMaxUnfinished));
    errno = 0;
    int rc = mosquitto_loop_read(m.mosq, 1);
    const bool cut = DisarmRead(guard.watch);
    if (cut || (rc == MOSQ_ERR_SUCCESS && Overrun(guard, fd, m.packetsRead != before))) {
      // Closed at once: the broker may well go on sending.
      mosquitto_disconnect_v5(m.mosq, MQTT_RC_PACKET_TOO_LARGE, nullptr);
      return kMqttOversize;
    }
    if (rc != MOSQ_ERR_SUCCESS) return rc;
    if (!Readable(mosquitto_socket(m.mosq))) break;
  }
  return MOSQ_ERR_SUCCESS;
}

bool Done(const Mqtt& m, Clock::time_point now) {
  if (!m.stopping) return false;
  return now >= m.deadline || (m.connected && m.offlineSent && m.inflight == 0);
}

// Under the lock: the next moment something is due (the instance id, the
// end of a conflict, an acknowledgement overdue, the connect deadline).
Clock::time_point NextDue(const Mqtt& m, Clock::time_point now, Clock::time_point connectBy) {
  Clock::time_point due = now + kIdleWake;
  if (!m.connected) due = std::min(due, connectBy);
  if (m.connected) due = std::min(due, m.nextInstance);
  if (m.conflictUntil > now) due = std::min(due, m.conflictUntil);
  if (!m.unacked.empty() && m.unacked.front().sent + kMqttAckLimit > now) {
    due = std::min(due, m.unacked.front().sent + kMqttAckLimit);
  }
  if (m.stopping) due = std::min(due, m.deadline);
  return due;
}

// Under the lock: what the session waits for next.
void PlanWait(const Mqtt& m, MqttSession& s, Clock::time_point now) {
  s.waitSocket =
      !m.connected || m.stopping || !MqttRoom(m) || s.troubled || now - s.lastSend >= kQuiet;
  s.due = NextDue(m, now, s.connectBy);
  if (!s.waitSocket) s.due = std::min(s.due, s.lastSend + kQuiet);
}

// One turn: the library's code (or kMqttTimedOut, kMqttOversize) when the
// session is over, success at the end; nothing while it goes on.
std::optional<int> Step(Mqtt& m, bool read) {
  MqttSession& s = m.session;
  if (read) {
    const int rc = ReadAll(m, s.guard);
    if (rc != MOSQ_ERR_SUCCESS) return rc;
  }
  std::vector<Message> batch;
  bool connected = false, done = false;
  const Clock::time_point now = Clock::now();
  {
    std::lock_guard lock(m.mutex);
    done = Done(m, now);
    if (!done) {
      connected = m.listening = m.connected;
      m.signalled = false;
      batch = TakeMqttBatch(m, now);
    }
  }
  if (done) {
    mosquitto_disconnect_v5(m.mosq, MQTT_RC_NORMAL_DISCONNECTION, nullptr);
    return MOSQ_ERR_SUCCESS;
  }
  // Before the broker's answer only the connect deadline counts: the
  // library's keep-alive would end the attempt sooner.
  if (connected) {
    const int rc = mosquitto_loop_misc(m.mosq);
    if (rc != MOSQ_ERR_SUCCESS) return rc;
  } else if (now >= s.connectBy) {
    return kMqttTimedOut;
  }
  if (connected && !s.quietLog) {
    s.quietLog = true;
    KeepLibraryErrors(m, false);
  }
  if (!batch.empty()) s.lastSend = now;
  // The batch leaves in as few packets as the socket can make of it.
  const int fd = mosquitto_socket(m.mosq);
  if (batch.size() > 1) Cork(fd, true);
  if (!SendMqttBatch(m, batch, now)) s.troubled = true;
  if (batch.size() > 1) Cork(fd, false);
  ShowMqtt(m);
  {
    std::lock_guard lock(m.mutex);
    PlanWait(m, s, now);
  }
  if (mosquitto_want_write(m.mosq)) {
    const int rc = mosquitto_loop_write(m.mosq, 1);
    if (rc != MOSQ_ERR_SUCCESS) return rc;
  }
  return std::nullopt;
}

// Takes the library over when the connector handed it a connection.
bool Begin(Mqtt& m) {
  MqttSession& s = m.session;
  {
    std::lock_guard lock(m.mutex);
    if (!m.inSession) return false;
    s.connectBy = m.connectBy;
  }
  if (!s.watching) {
    StartReadWatch(s.watch);
    s.watching = true;
  }
  const int fd = mosquitto_socket(m.mosq);
  KeepReceiveSmall(fd);
  s.guard = ReadGuard{BytesTaken(fd), 0, s.watch};
  s.lastSend = Clock::now() - kQuiet;
  s.troubled = s.quietLog = s.waitSocket = false;
  s.active = true;
  return true;
}

// Gives the library back to the connector with why the session ended.
void End(Mqtt& m, int rc) {
  const int error = errno;
  m.session.active = false;
  {
    std::lock_guard lock(m.mutex);
    m.inSession = false;
    m.sessionOver = true;
    m.sessionRc = rc;
    m.sessionErrno = error;
  }
  PostWake(m.connectorWake);
}

void Prepare(Mqtt& m, pollfd& socket, Clock::time_point& due) {
  const MqttSession& s = m.session;
  if (!s.active) return;
  short events = s.waitSocket ? POLLIN : 0;
  if (mosquitto_want_write(m.mosq)) events |= POLLOUT;
  if (events != 0) socket = {mosquitto_socket(m.mosq), events, 0};
  due = std::min(due, s.due);
}

void Turn(Mqtt& m, short revents) {
  if (!m.session.active && !Begin(m)) return;
  // The acknowledgements are read at each turn unless the socket was
  // waited on and showed nothing.
  constexpr short kShown = POLLIN | POLLERR | POLLHUP;
  const bool read = !m.session.waitSocket || (revents & kShown) != 0;
  if (auto over = Step(m, read)) End(m, *over);
}

void Finish(Mqtt& m) {
  if (m.session.active) End(m, kMqttEndedFirst);
  if (m.session.watching) StopReadWatch(m.session.watch);
  m.session.watching = false;
}

}  // namespace

LoopGuest MqttGuest(const std::shared_ptr<Mqtt>& m) {
  return {[m](pollfd& socket, Clock::time_point& due) { Prepare(*m, socket, due); },
          [m](short revents) { Turn(*m, revents); }, [m] { Finish(*m); }};
}

void WakeMqtt(const Mqtt& m) {
  if (m.loopWake) PostWake(m.loopWake->fd);
}

}  // namespace host::onair
