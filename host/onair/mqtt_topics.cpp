/*
 * Builds and checks the plain data of the MQTT publisher without touching the network. A broker
 * URL is split into address, port and topic prefix, and that prefix then starts the topics of the
 * messages made here. Board fields are put in topic order at compile time, and both the field
 * messages and the discovery configs walk that one table, so a sensor's state topic is the topic
 * its value goes to. The functions keep no state between calls.
 */
#include "host/onair/mqtt_topics.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "host/onair/text.h"
#include "pc/board_fields.h"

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

constexpr std::string_view kInstanceLevel = "/instance";
constexpr std::size_t kInstanceIdLength = 32;

using pc::board::FieldInfo;
using pc::board::Sensor;

// The board's fields that have topics of their own, in their topics' order
// ("live" is the board's mark).
constexpr std::size_t kTopicCount = [] {
  std::size_t n = 0;
  for (const auto& f : pc::board::kFields) n += f.topic != 0;
  return n;
}();
// A field's topic number counts from 1 and is its slot plus one: topic 3 lands in out[2]. Fields
// with topic 0 have no topic and are left out.
constexpr auto kTopicFields = [] {
  std::array<const FieldInfo*, kTopicCount> out{};
  for (const auto& f : pc::board::kFields) {
    if (f.topic != 0) out[f.topic - 1] = &f;
  }
  return out;
}();
// There are as many slots as numbered fields, so a number used twice leaves another slot null and
// fails here. A number beyond the count indexes past the array, which constant evaluation refuses.
static_assert(std::ranges::none_of(kTopicFields, [](const FieldInfo* f) { return !f; }),
              "the fields' topic places are 1 to the number of topics, each once");
// DiscoveryMessages walks kTopicFields alone, so a sensor without a topic would silently get no
// config.
static_assert(std::ranges::none_of(pc::board::kFields,
                                   [](const FieldInfo& f) {
                                     return f.sensor != Sensor::kNone && f.topic == 0;
                                   }),
              "a sensor reads a field's topic");

// The length of the UTF-8 sequence a lead byte starts, 0 for none; the
// smallest value of its second byte and the largest (no overlong forms, no
// surrogates, nothing above U+10FFFF).
struct Lead {
  int length;
  unsigned char low, high;
};
// E0 and ED are tested before the range E1 to EF, because ED lies inside it and needs the tighter
// limit. Examples of what the limits keep out: E0 80 80 is an overlong form, ED A0 80 is the
// surrogate U+D800, and F4 90 80 80 is U+110000. Continuation bytes, C0, C1 and F5 upwards start
// nothing and get length 0.
Lead LeadOf(unsigned char c) {
  constexpr unsigned char kLow = 0x80, kHigh = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) return {2, kLow, kHigh};
  if (c == 0xE0) return {3, 0xA0, kHigh};
  if (c == 0xED) return {3, kLow, 0x9F};
  if (c >= 0xE1 && c <= 0xEF) return {3, kLow, kHigh};
  if (c == 0xF0) return {4, 0x90, kHigh};
  if (c >= 0xF1 && c <= 0xF3) return {4, kLow, kHigh};
  if (c == 0xF4) return {4, kLow, 0x8F};
  return {0, 0, 0};
}

constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kC1Lead = 0xC2;  // U+0080..U+009F: C2 80..C2 9F
constexpr unsigned char kC1Last = 0x9F;

// A URL shown in a message: bytes that are not printable ASCII as \xNN, so
// nothing in it can steer a terminal.
std::string Shown(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  constexpr int kNibble = 4;
  constexpr unsigned char kLowNibble = 0x0F;
  std::string out;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= ' ' && c < kDelete) {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[c >> kNibble];
      out += kHex[c & kLowNibble];
    }
  }
  return out;
}

// The whole text must be the number: "1883x" stops early and fails, and a value too large for an
// int fails through ec. port is written on success only, so a default in it survives a failure.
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
  // The size is counted in bytes, not characters. The test for empty comes first because front()
  // and back() need at least one character.
  if (p.empty() || p.size() > kMaxPrefix || p.front() == '$' || p.front() == '/' ||
      p.back() == '/' || p.find("//") != std::string_view::npos) {
    return false;
  }
  for (char c : p) {
    if (c == '+' || c == '#') return false;
  }
  return true;
}

// "[::1]:1884" gives host "::1" and port 1884. Without a port, a.port is left alone, so the caller
// must have put the default there. a.host is written before the port is parsed and may have
// changed when this returns false.
bool SplitHostPort(std::string_view hostPort, BrokerAddress& a) {
  std::string_view host = hostPort, port;
  if (!hostPort.empty() && hostPort.front() == '[') {  // [IPv6]:PORT
    auto close = hostPort.find(']');
    if (close == std::string_view::npos) return false;
    host = hostPort.substr(1, close - 1);
    std::string_view rest = hostPort.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    if (!rest.empty()) port = rest.substr(1);
    // A colon promises a port, so "[::1]:" is refused instead of getting the default.
    if (!rest.empty() && port.empty()) return false;
  } else if (auto colon = hostPort.rfind(':'); colon != std::string_view::npos) {
    host = hostPort.substr(0, colon);
    port = hostPort.substr(colon + 1);
    // A second colon means an IPv6 address without brackets, where the port could not be told from
    // the address: "::1" splits into ":" and "1" and is refused.
    if (port.empty() || host.find(':') != std::string_view::npos) return false;
  }
  if (host.empty()) return false;
  for (char c : host) {
    // Without the cast, bytes above 0x7F would be negative where char is signed and would count as
    // control characters.
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '@') return false;
  }
  a.host = host;
  return port.empty() || ParsePort(port, a.port);
}

// Works byte by byte: "home/studio" becomes "home_studio", and a letter of two UTF-8 bytes becomes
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

// A field's value in UTF-8, "" when the board lacks it.
std::string TopicValue(const pc::board::Board& board, pc::board::FieldId id) {
  const pc::board::Field* f = pc::board::Find(board, id);
  // An empty value matters in a retained message: the broker then drops the value it had stored
  // for the topic.
  return f ? FieldText(*f) : std::string();
}

// A sensor's object id: the field's name with '_' for '-'.
std::string ObjectId(std::string_view name) {
  std::string id(name);
  std::replace(id.begin(), id.end(), '-', '_');
  return id;
}

}  // namespace

// Goes from one sequence to the next, so i is at a lead byte on each turn. Empty text passes; a
// caller that needs some text must test for that itself.
bool GoodMqttText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < ' ' || c == kDelete) return false;
      ++i;
      continue;
    }
    Lead lead = LeadOf(c);
    // Has to come before the reads below: a sequence cut off by the end of the text would be read
    // past it.
    if (lead.length == 0 || i + static_cast<std::size_t>(lead.length) > text.size()) return false;
    auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < lead.low || second > lead.high) return false;
    // C2 85 (U+0085) is refused here, while C2 A0 (U+00A0) passes.
    if (c == kC1Lead && second <= kC1Last) return false;
    // Only the second byte has limits that depend on the lead byte; later ones may be anything
    // from 80 to BF.
    for (int k = 2; k < lead.length; ++k) {
      auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if (next < 0x80 || next > 0xBF) return false;
    }
    i += static_cast<std::size_t>(lead.length);
  }
  return true;
}

bool ParseBrokerUrl(std::string_view url, BrokerAddress& a, std::string& error) {
  error = "bad broker URL '" + Shown(url) + "' (mqtt://HOST[:PORT][/PREFIX] or mqtts://...)";
  std::string_view rest = url;
  a.tls = false;
  if (rest.substr(0, kTlsScheme.size()) == kTlsScheme) {
    a.tls = true;
    rest.remove_prefix(kTlsScheme.size());
  } else if (rest.substr(0, kPlainScheme.size()) == kPlainScheme) {
    rest.remove_prefix(kPlainScheme.size());
  } else if (rest.find("://") != std::string_view::npos) {
    return false;
  }
  // Only the first slash divides, so a prefix may have several levels. "broker/" has an empty
  // prefix, which is refused and not replaced by the default.
  auto slash = rest.find('/');
  std::string_view hostPort = rest.substr(0, slash);
  std::string_view prefix =
      slash == std::string_view::npos ? kDefaultPrefix : rest.substr(slash + 1);
  // Told without the URL, which holds what should stay secret.
  if (auto at = hostPort.rfind('@'); at != std::string_view::npos) {
    error = hostPort.substr(0, at).find(':') != std::string_view::npos
                ? "a password was given in the broker URL: it belongs in the first line of "
                  "--mqtt-password-file (and the user in --mqtt-user)"
                : "a user was given in the broker URL: name it with --mqtt-user";
    return false;
  }
  if (!GoodMqttText(prefix)) {
    error = "the topic prefix in the broker URL is not UTF-8 or holds control characters";
    return false;
  }
  // Must be set before SplitHostPort, which overwrites it only when the URL names a port.
  a.port = a.tls ? kTlsPort : kPlainPort;
  if (!SplitHostPort(hostPort, a) || !GoodPrefix(prefix)) return false;
  a.prefix = prefix;
  error.clear();
  return true;
}

// The list has the same topics in the same order for every board under one prefix, the live mark
// last, so two lists can be compared place by place.
std::vector<Message> FieldMessages(const std::string& prefix, const pc::board::Board& board) {
  std::vector<Message> out;
  for (const FieldInfo* f : kTopicFields) {
    out.push_back({prefix + "/" + std::string(f->name), TopicValue(board, f->id)});
  }
  out.push_back({prefix + "/" + std::string(pc::board::kLiveKey), board.live ? "true" : "false"});
  return out;
}

// With the prefix "home/studio", configs go below homeassistant/sensor/home_studio/, while the
// state topics inside them keep "home/studio/". The device block is the same in each config, which
// is what makes Home Assistant show the sensors as one device.
std::vector<Message> DiscoveryMessages(const std::string& prefix, std::string_view version) {
  const std::string node = NodeId(prefix);
  const std::string sw = JsonString(version);
  const std::string device = "\"device\":{\"identifiers\":[" + JsonString(node) +
                             "],\"name\":" + JsonString(prefix) +
                             ",\"model\":\"QVANE\",\"sw_version\":" + sw + "}";
  const std::string origin = "\"origin\":{\"name\":\"QVANE\",\"sw_version\":" + sw + "}";
  std::vector<Message> out;
  for (const FieldInfo* f : kTopicFields) {
    // Such a field is still published by FieldMessages; it is just not announced.
    if (f->sensor == Sensor::kNone) continue;
    const std::string id = ObjectId(f->name);
    std::string payload = "{\"name\":" + JsonString(f->sensorName) +
                          ",\"unique_id\":" + JsonString(node + "_" + id) +
                          ",\"state_topic\":" + JsonString(prefix + "/" + std::string(f->name)) +
                          ",\"availability_topic\":" + JsonString(prefix + "/status");
    if (f->sensor == Sensor::kMeasured) payload += ",\"state_class\":\"measurement\"";
    if (f->sensor == Sensor::kHidden) payload += ",\"enabled_by_default\":false";
    payload += "," + device + "," + origin + "}";
    out.push_back({std::string(kDiscoveryRoot) + node + "/" + id + "/config", payload});
  }
  return out;
}

std::string InstanceTopic(const std::string& prefix) {
  return prefix + std::string(kInstanceLevel);
}

bool IsInstanceId(std::string_view text) {
  // Upper-case digits are refused, so one id has one spelling and can be compared as text.
  if (text.size() != kInstanceIdLength) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace host::onair
