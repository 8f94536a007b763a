// The connector's thread: reaches the broker within the connect deadline,
// lets the library connect, hands the connection to the network thread for
// its session, and when that ends tells why and tries again after a growing
// pause. A host name whose lookup hangs holds up only this thread.
#include <mqtt_protocol.h>

#include <algorithm>
#include <cerrno>

#include "host/common/trouble.h"
#include "host/onair/mqtt_client.h"
#include "host/onair/mqtt_texts.h"
#include "host/onair/text.h"

namespace host::onair {
namespace {

using Clock = MqttClock;

constexpr auto kFirstBackoff = std::chrono::seconds(1);
constexpr auto kMaxBackoff = std::chrono::seconds(30);

std::string Seconds(Clock::duration d) {
  return std::to_string(std::chrono::ceil<std::chrono::seconds>(d).count()) + " s";
}

// Why an attempt or a connection ended, told once. Once a loss was told,
// attempts that cannot reach the broker are that same trouble.
void TellFailure(Mqtt& m, int rc, int err, bool wasConnected, bool lostBefore) {
  const std::string& at = m.where;
  if (rc == kMqttEndedFirst) {
    // Nothing more to tell: the end is told at the end.
  } else if (rc == kMqttUnreachable) {
    if (!lostBefore) TellMqtt(m, m.unreachable);
  } else if (rc == kMqttOversize) {
    TellMqtt(m, "the broker at " + at + " sent a packet larger than " +
                    std::to_string(kMqttMaxUnfinished / 1024) + " KB (reconnecting)");
  } else if (wasConnected) {
    TellMqtt(m, "lost the broker at " + at + " (reconnecting)");
  } else if (rc == kMqttTimedOut) {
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

// Waits out the pause before the next attempt; true when the end came.
bool Pause(Mqtt& m, Clock::duration backoff) {
  {
    std::lock_guard lock(m.mutex);
    if (m.stopping) return true;
  }
  SleepOn(m.connectorWake, backoff);
  TakeWakes(m.connectorWake);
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
    Reach r = ReachBroker(m.broker.host, m.broker.port, connectBy, m.connectorWake);
    if (r.ok) break;
    if (r.ended) {
      TakeWakes(m.connectorWake);  // the end: try on until its deadline
      connectBy = ConnectBy(m, start);
      continue;
    }
    {
      std::lock_guard lock(m.mutex);
      if (m.stopping && Clock::now() >= m.deadline) return kMqttEndedFirst;
    }
    if (r.timedOut) {
      m.unreachable =
          "the broker at " + m.where + " did not answer within " + Seconds(m.connectTimeout);
    } else if (r.unknownHost) {
      m.unreachable = "cannot find the broker's host '" + m.broker.host + "'";
    } else {
      m.unreachable = "cannot reach the broker at " + m.where + " (" + r.problem + ")";
    }
    return kMqttUnreachable;
  }
  m.libraryError.clear();
  m.connectRefused = false;
  KeepLibraryErrors(m, true);
  // Blocking, but the broker has just answered.
  return first ? mosquitto_connect_bind_v5(m.mosq, m.broker.host.c_str(), m.broker.port,
                                           kMqttKeepAliveSeconds, nullptr, props)
               : mosquitto_reconnect(m.mosq);
}

// Hands the connection to the network thread and waits until its session
// gives the library back: why it ended, and errno then. A connector let go
// at the end (its lookup hung) hands nothing over: the loop may be gone.
int RunSession(Mqtt& m, Clock::time_point connectBy, int& error) {
  {
    std::lock_guard lock(m.mutex);
    if (m.stopping && Clock::now() >= m.deadline) return kMqttEndedFirst;
    m.inSession = true;
    m.sessionOver = false;
    m.connectBy = connectBy;
  }
  WakeMqtt(m);
  for (;;) {
    SleepOn(m.connectorWake, std::nullopt);
    TakeWakes(m.connectorWake);
    std::lock_guard lock(m.mutex);
    if (m.sessionOver) {
      error = m.sessionErrno;
      return m.sessionRc;
    }
  }
}

}  // namespace

Mqtt::~Mqtt() {
  if (mosq) mosquitto_destroy(mosq);
  if (libraryUp) mosquitto_lib_cleanup();
  CloseWakeFd(connectorWake);
}

// Connects and reconnects with a growing pause until the end; at the end
// one more attempt is made at once when the broker is away.
void RunMqttClient(Mqtt& m) {
  NameThread("qv-mqtt-connect");
  mosquitto_property* props = nullptr;
  mosquitto_property_add_int32(&props, MQTT_PROP_MAXIMUM_PACKET_SIZE, kMqttMaxPacket);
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
      rc = RunSession(m, connectBy, err);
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
  {
    std::lock_guard lock(m.mutex);
    m.done = true;
  }
  m.ended.notify_all();
}

}  // namespace host::onair
