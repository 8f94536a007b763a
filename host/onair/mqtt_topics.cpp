/*
 * Turns a broker URL into a BrokerAddress, and a board into topic and payload pairs, without any
 * I/O or state kept between calls. ParseBrokerUrl cuts the text into scheme, host with port, and
 * prefix, and lets SplitHostPort and GoodPrefix judge the parts. FieldMessages and
 * DiscoveryMessages both build their topics on that prefix. The configs name the state topics that
 * FieldMessages fills, so the two tables of topic names must agree.
 */
#include "host/onair/mqtt_topics.h"

#include <charconv>

#include "host/onair/text.h"

namespace host::onair {
namespace {

constexpr int kPlainPort = 1883;
constexpr int kTlsPort = 8883;
constexpr int kLastPort = 65535;
constexpr std::string_view kPlainScheme = "mqtt://";
constexpr std::string_view kTlsScheme = "mqtts://";
constexpr std::string_view kDefaultPrefix = "qvane";
constexpr std::string_view kDiscoveryRoot = "homeassistant/sensor/";
// Room for the topic names under the prefix within a sane topic length.
constexpr std::size_t kMaxPrefix = 200;

// The board's fields that have topics of their own ("live" is the board's mark).
constexpr std::string_view kFieldTopics[] = {"home",  "visitors", "home-name", "visitors-name",
                                             "clock", "period",   "running"};

// The topic must be one of kFieldTopics, or the sensor would listen where nothing is published.
// The objectId goes into the config's topic and the unique_id.
struct Sensor {
  std::string_view topic, objectId, name;
};
constexpr Sensor kSensors[] = {
    {"home", "home", "Home score"},
    {"visitors", "visitors", "Visitors score"},
    {"home-name", "home_name", "Home name"},
    {"visitors-name", "visitors_name", "Visitors name"},
    {"clock", "clock", "Clock"},
    {"period", "period", "Period"},
};

// The whole text must be the number: "1883x" stops short of the end and fails, as does an empty
// text. The port is written only on success.
bool ParsePort(std::string_view text, int& port) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < 1 || value > kLastPort) {
    return false;
  }
  port = value;
  return true;
}

// Topic levels without wildcards, empty levels or a leading '$' (the
// broker's own topics).
bool GoodPrefix(std::string_view p) {
  if (p.empty() || p.size() > kMaxPrefix || p.front() == '$' || p.front() == '/' ||
      p.back() == '/' || p.find("//") != std::string_view::npos) {
    return false;
  }
  for (char c : p) {
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative there and be
    // refused as control characters.
    if (c == '+' || c == '#' || static_cast<unsigned char>(c) < ' ') return false;
  }
  return true;
}

// Fills in the host, and the port only if one is given, so the caller must have set the default
// port before.
bool SplitHostPort(std::string_view hostPort, BrokerAddress& a) {
  std::string_view host = hostPort, port;
  if (!hostPort.empty() && hostPort.front() == '[') {  // [IPv6]:PORT
    auto close = hostPort.find(']');
    if (close == std::string_view::npos) return false;
    host = hostPort.substr(1, close - 1);
    std::string_view rest = hostPort.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    if (!rest.empty()) port = rest.substr(1);
    // A colon with nothing after it is an error, not a wish for the default port: "[::1]" passes,
    // "[::1]:" does not.
    if (!rest.empty() && port.empty()) return false;
  } else if (auto colon = hostPort.rfind(':'); colon != std::string_view::npos) {
    host = hostPort.substr(0, colon);
    port = hostPort.substr(colon + 1);
    // An IPv6 address without brackets is refused, as its last group could be a port: "::1:1883"
    // splits into "::1" and "1883", and the host still holds a colon.
    if (port.empty() || host.find(':') != std::string_view::npos) return false;
  }
  if (host.empty()) return false;
  for (char c : host) {
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '@') return false;
  }
  a.host = host;
  return port.empty() || ParsePort(port, a.port);
}

// Works byte by byte: "club/court 1" gives "club_court_1", and a letter of two UTF-8 bytes gives
// two underscores.
std::string NodeId(const std::string& prefix) {
  std::string id;
  for (char c : prefix) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_';
    id += plain ? c : '_';
  }
  return id;
}

std::string FieldValue(const pc::board::Board& board, std::string_view name) {
  for (const auto& f : board.fields) {
    if (f.name == name) return FieldText(f);
  }
  return {};
}

}  // namespace

bool ParseBrokerUrl(std::string_view url, BrokerAddress& a, std::string& error) {
  // Set first, so that each plain return of false below already has its message; success clears
  // it.
  error = "bad broker URL '" + std::string(url) + "' (mqtt://HOST[:PORT][/PREFIX] or mqtts://...)";
  std::string_view rest = url;
  a.tls = false;
  if (rest.substr(0, kTlsScheme.size()) == kTlsScheme) {
    a.tls = true;
    rest.remove_prefix(kTlsScheme.size());
  } else if (rest.substr(0, kPlainScheme.size()) == kPlainScheme) {
    rest.remove_prefix(kPlainScheme.size());
  } else if (rest.find("://") != std::string_view::npos) {
    // Text without "://" goes on as a plain host, but a scheme other than the two is refused here.
    return false;
  }
  auto slash = rest.find('/');
  std::string_view hostPort = rest.substr(0, slash);
  std::string_view prefix =
      slash == std::string_view::npos ? kDefaultPrefix : rest.substr(slash + 1);
  if (hostPort.find('@') != std::string_view::npos) {
    error = "no user or password in the broker URL '" + std::string(url) +
            "': use --mqtt-user and --mqtt-password-file";
    return false;
  }
  a.port = a.tls ? kTlsPort : kPlainPort;
  if (!SplitHostPort(hostPort, a) || !GoodPrefix(prefix)) return false;
  a.prefix = prefix;
  error.clear();
  return true;
}

// The list has the same topics in the same order for any board, so two lists can be compared entry
// by entry. A field the board lacks stays in it with an empty payload.
std::vector<Message> FieldMessages(const std::string& prefix, const pc::board::Board& board) {
  std::vector<Message> out;
  for (auto name : kFieldTopics) {
    out.push_back({prefix + "/" + std::string(name), FieldValue(board, name)});
  }
  out.push_back({prefix + "/live", board.live ? "true" : "false"});
  return out;
}

std::vector<Message> DiscoveryMessages(const std::string& prefix) {
  const std::string node = NodeId(prefix);
  // The same device text goes into each config; the shared identifier is what groups the sensors
  // as one device.
  const std::string device = "\"device\":{\"identifiers\":[" + JsonString(node) +
                             "],\"name\":" + JsonString(prefix) + ",\"model\":\"QVANE\"}";
  std::vector<Message> out;
  for (const auto& s : kSensors) {
    std::string id(s.objectId);
    std::string payload = "{\"name\":" + JsonString(std::string(s.name)) +
                          ",\"unique_id\":" + JsonString(node + "_" + id) +
                          ",\"state_topic\":" + JsonString(prefix + "/" + std::string(s.topic)) +
                          ",\"availability_topic\":" + JsonString(prefix + "/status") + "," +
                          device + "}";
    // With the prefix "qvane" the home name's config goes to
    // "homeassistant/sensor/qvane/home_name/config" and points to the state topic
    // "qvane/home-name".
    out.push_back({std::string(kDiscoveryRoot) + node + "/" + id + "/config", payload});
  }
  return out;
}

}  // namespace host::onair
