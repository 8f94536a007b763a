#include "wall/subscriber.h"

#include <mosquitto.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace wall {

struct Subscriber {
  mosquitto* mosq = nullptr;
  std::string prefix;
  SubscriberEvents events;
  bool started = false;
  ~Subscriber();
};

namespace {

constexpr const char* kPasswordVariable = "QVANE_MQTT_PASSWORD";
constexpr std::size_t kMaxPasswordBytes = 4096;
constexpr const char* kSystemCertificates = "/etc/ssl/certs";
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

bool ReadPassword(const Options& o, std::string& password, bool& have, std::string& error) {
  have = false;
  if (o.passwordFile.empty()) {
    const char* env = std::getenv(kPasswordVariable);
    if (env) password = env;
    have = env != nullptr;
    return true;
  }
  std::ifstream in(o.passwordFile, std::ios::binary);
  if (!in) {
    error = "cannot read the password file '" + o.passwordFile + "': " + std::strerror(errno);
    return false;
  }
  std::string text(kMaxPasswordBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxPasswordBytes) {
    error = "the password file '" + o.passwordFile + "' is too long";
    return false;
  }
  password = text.substr(0, text.find_first_of("\r\n"));
  have = true;
  return true;
}

void OnConnect(mosquitto* mosq, void* data, int rc) {
  auto& s = *static_cast<Subscriber*>(data);
  if (rc != 0) {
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
  s.events.connection(true, {});
}

void OnDisconnect(mosquitto*, void* data, int rc) {
  auto& s = *static_cast<Subscriber*>(data);
  if (rc != 0) s.events.connection(false, "lost the broker; reconnecting");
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
  std::string password;
  bool havePassword = false;
  if (!ReadPassword(o, password, havePassword, error)) return false;
  s.mosq = mosquitto_new(nullptr, true, &s);
  if (!s.mosq) {
    error = "cannot start the broker's client";
    return false;
  }
  mosquitto_connect_callback_set(s.mosq, OnConnect);
  mosquitto_disconnect_callback_set(s.mosq, OnDisconnect);
  mosquitto_message_callback_set(s.mosq, OnMessage);
  mosquitto_reconnect_delay_set(s.mosq, kRetryFirst, kRetryMax, true);
  if (!o.user.empty() &&
      mosquitto_username_pw_set(s.mosq, o.user.c_str(),
                                havePassword ? password.c_str() : nullptr) != MOSQ_ERR_SUCCESS) {
    error = "the user name or password cannot be used";
    return false;
  }
  if (o.broker.tls) {
    int rc =
        o.caFile.empty()
            ? mosquitto_tls_set(s.mosq, nullptr, kSystemCertificates, nullptr, nullptr, nullptr)
            : mosquitto_tls_set(s.mosq, o.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
      error = "cannot use the CA file '" + (o.caFile.empty() ? kSystemCertificates : o.caFile) +
              "' (" + mosquitto_strerror(rc) + ")";
      return false;
    }
  }
  return true;
}

}  // namespace

Subscriber::~Subscriber() {
  if (mosq) {
    if (started) {
      mosquitto_disconnect(mosq);
      mosquitto_loop_stop(mosq, false);
    }
    mosquitto_destroy(mosq);
  }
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
  // Asynchronous: a broker that is away now is waited for by the thread.
  int rc = mosquitto_connect_async(s->mosq, options.broker.host.c_str(), options.broker.port,
                                   kKeepAliveSeconds);
  if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_ERRNO && rc != MOSQ_ERR_EAI) {
    error = std::string("cannot connect to the broker (") + mosquitto_strerror(rc) + ")";
    return false;
  }
  if (rc != MOSQ_ERR_SUCCESS) {
    s->events.connection(false, "cannot reach the broker at " + options.broker.host + ":" +
                                    std::to_string(options.broker.port) + "; trying again");
  }
  if (mosquitto_loop_start(s->mosq) != MOSQ_ERR_SUCCESS) {
    error = "cannot start the broker's client";
    return false;
  }
  s->started = true;
  handle.subscriber = std::move(s);
  return true;
}

}  // namespace wall
