// What the MQTT publisher sends, as plain data: the broker's address from
// its URL, the board's field topics and the home-automation discovery
// configs.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "pc/board.h"

namespace host::onair {

struct BrokerAddress {
  std::string host;
  int port = 0;
  bool tls = false;
  std::string prefix;  // topics start with it and a '/'
};

// [mqtt://|mqtts://]HOST[:PORT][/PREFIX]; false with a message when bad.
// The prefix is UTF-8 without control characters or wildcards. A URL with
// a user or a password in it is refused without being repeated.
bool ParseBrokerUrl(std::string_view url, BrokerAddress& address, std::string& error);
// UTF-8 as MQTT takes it in topics and user names: well formed, without
// control characters (C0, DEL, C1).
bool GoodMqttText(std::string_view text);

struct Message {
  std::string topic, payload;
  bool retain = true;
  bool operator==(const Message&) const = default;
};

// One retained message per field topic, with the board's values (UTF-8).
std::vector<Message> FieldMessages(const std::string& prefix, const pc::board::Board& board);
// The configs that make the scores, names, clock and period sensors of one
// device named after the prefix; version is the program's.
std::vector<Message> DiscoveryMessages(const std::string& prefix, std::string_view version);
// PREFIX/instance: the id of the program publishing under the prefix.
std::string InstanceTopic(const std::string& prefix);
// 32 lower-case hex digits, as an instance id is.
bool IsInstanceId(std::string_view text);

}  // namespace host::onair
