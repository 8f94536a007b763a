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
bool ParseBrokerUrl(std::string_view url, BrokerAddress& address, std::string& error);

struct Message {
  std::string topic, payload;
  bool retain = true;
  bool operator==(const Message&) const = default;
};

// One retained message per field topic, with the board's values (UTF-8).
std::vector<Message> FieldMessages(const std::string& prefix, const pc::board::Board& board);
// The configs that make the scores, names, clock and period sensors of one
// device named after the prefix.
std::vector<Message> DiscoveryMessages(const std::string& prefix);

}  // namespace host::onair
