/*
 * Turns the --mqtt options into a configured client and passes boards and events from the
 * program's thread to the client's thread. StartMqtt parses the URL, sets up the library and
 * starts RunMqttClient last; if a step before that fails, the handle stays empty and the other
 * calls do nothing. UpdateMqtt and MqttEvent change the shared Mqtt under its mutex, then Hand
 * wakes the client, which takes the work from there. Destroying the handle asks for the end, waits
 * a bounded time and reports what was lost.
 */
#include "host/onair/mqtt.h"

#include <sched.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "host/onair/mqtt_client.h"
#include "host/onair/mqtt_topics.h"
#include "host/onair/text.h"
#include "host/onair/trouble.h"

namespace host::onair {
namespace {

using Clock = MqttClock;

constexpr std::string_view kSource = "mqtt";
constexpr Loss kLostEvent{"event not delivered", "events not delivered"};
constexpr const char* kPasswordVariable = "QVANE_MQTT_PASSWORD";
constexpr std::size_t kMaxPasswordBytes = 4096;
constexpr const char* kSystemCertificates = "/etc/ssl/certs";
constexpr std::size_t kMaxEvents = 1000;  // queued while the broker is away
constexpr auto kEndWait = std::chrono::seconds(2);
constexpr std::string_view kOffline = "offline";

// Wakes the client's thread for new work, once until it looks.
void Hand(Mqtt& m, std::unique_lock<std::mutex>& lock) {
  m.programCpu = sched_getcpu();
  // The client listens only while connected; until then the work stays in m and is taken once the
  // broker accepts. RunSession clears signalled under the same mutex as it takes a batch, so
  // several changes before that cost one wake.
  bool wake = m.listening && !m.signalled;
  if (wake) m.signalled = true;
  // The lock comes in held and leaves released: the woken thread needs the mutex at once and would
  // otherwise block on it.
  lock.unlock();
  if (wake) WakeMqtt(m);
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
    TellMqtt(m, "cannot read the password file '" + o.passwordFile + "': " + std::strerror(errno));
    return false;
  }
  // One byte over the limit tells a full file from one too long: 4096 bytes pass, while 4097 or
  // more fill the buffer and are refused.
  std::string text(kMaxPasswordBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxPasswordBytes) {
    TellMqtt(m, "the password file '" + o.passwordFile + "' is too long");
    return false;
  }
  // Without a line break find_first_of gives npos and the whole text is taken; "abc\r\n" gives
  // "abc".
  password = text.substr(0, text.find_first_of("\r\n"));  // the first line
  have = true;
  return true;
}

// An early return needs no cleanup here: ~Mqtt frees whatever mosq, libraryUp and wakeFd show was
// set up.
bool Configure(Mqtt& m, const MqttOptions& o) {
  std::string password;
  bool havePassword = false;
  if (!ReadPassword(m, o, password, havePassword)) return false;
  if (!o.passwordFile.empty() && o.user.empty()) {
    TellMqtt(m, "--mqtt-password-file needs --mqtt-user");
    return false;
  }
  if (!o.caFile.empty() && !m.broker.tls) {
    TellMqtt(m, "--mqtt-cafile is for mqtts:// URLs");
    return false;
  }
  mosquitto_lib_init();
  m.libraryUp = true;
  m.mosq = mosquitto_new(nullptr, true, &m);
  m.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (!m.mosq || m.wakeFd < 0) {
    TellMqtt(m, "cannot start the client");
    return false;
  }
  // Not threaded: the client's one thread drives the library, which then
  // writes what is published at once.
  SetMqttCallbacks(m);
  const std::string status = m.broker.prefix + "/status";
  // The will travels in the connect packet, so it has to be set before the client connects. The
  // broker publishes it when the connection breaks; a clean disconnect discards it, which is why
  // TakeBatch sends its own "offline" first.
  mosquitto_will_set(m.mosq, status.c_str(), static_cast<int>(kOffline.size()), kOffline.data(),
                     MqttQos(), true);
  if (!o.user.empty() &&
      mosquitto_username_pw_set(m.mosq, o.user.c_str(),
                                havePassword ? password.c_str() : nullptr) != MOSQ_ERR_SUCCESS) {
    TellMqtt(m, "the user name or password cannot be used");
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
      TellMqtt(m, "cannot use the CA file '" + (o.caFile.empty() ? kSystemCertificates : o.caFile) +
                      "' (" + mosquitto_strerror(rc) + ")");
      return false;
    }
  }
  return true;
}

}  // namespace

// True means only that arg was recognised; an empty value also returns true, so the caller must
// look at error too. The '=' in each key keeps "--mqtt=" from matching "--mqtt-user=x".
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
  lock.unlock();
  // Written whatever signalled says, since the client may be sitting out a pause between attempts,
  // when Hand would not wake it.
  WakeMqtt(m);
  lock.lock();
  // A connect that hangs (a host that never answers) cannot be cut short:
  // its thread is let go and ends with the process.
  bool ended = m.ended.wait_until(lock, m.deadline + kEndWait / 2, [&] { return m.done; });
  std::uint64_t lost = m.events.size() + m.dropped;
  bool unconfirmed = m.inflight > 0;  // handed over, never acknowledged
  std::string trouble = m.connected ? std::string() : m.lastTrouble;
  lock.unlock();
  if (ended) {
    m.client.join();
  } else {
    // The thread holds its own shared_ptr, so the Mqtt outlives this handle for as long as the
    // thread runs.
    m.client.detach();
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
    TellMqtt(*m, error);
    return;
  }
  m->where = m->broker.host + ":" + std::to_string(m->broker.port);
  m->discovery = o.discovery;
  if (!Configure(*m, o)) return;
  // Started after all setup, because the client reads broker and where without the mutex; they
  // must not change from here on.
  m->client = std::thread([m] { RunMqttClient(*m); });
  handle.mqtt = std::move(m);
}

bool MqttOn(const MqttHandle& handle) { return handle.mqtt != nullptr; }

void UpdateMqtt(MqttHandle& handle, const pc::board::Board& board, const std::string& json) {
  if (!handle.mqtt) return;
  Mqtt& m = *handle.mqtt;
  auto fields = FieldMessages(m.broker.prefix, board);
  std::unique_lock lock(m.mutex);
  // Only the newest board is kept. The client compares it with what it last sent, so boards that
  // arrive faster than it publishes merge into one change.
  m.haveBoard = true;
  m.json = json;
  m.fields = std::move(fields);
  Hand(m, lock);
}

void MqttEvent(MqttHandle& handle, std::string_view text) {
  if (!handle.mqtt) return;
  Mqtt& m = *handle.mqtt;
  std::string line = EventLine(text);
  std::unique_lock lock(m.mutex);
  m.events.push_back(std::move(line));
  // The oldest event gives way: the 1001st pushes out the first and dropped becomes 1. TakeEvents
  // later publishes that count as one event and resets it.
  if (m.events.size() > kMaxEvents) {
    m.events.pop_front();
    ++m.dropped;
  }
  Hand(m, lock);
}

bool MqttDelivered(const MqttHandle& handle) {
  if (!handle.mqtt) return false;
  Mqtt& m = *handle.mqtt;
  std::lock_guard lock(m.mutex);
  return m.connected && m.inflight == 0 && MqttAllGiven(m);
}

}  // namespace host::onair
