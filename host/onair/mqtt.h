// The board on an MQTT broker (--mqtt=URL): PREFIX/board with the board's
// JSON, a retained topic for each field, PREFIX/event for every game event
// and PREFIX/status. The client works on a thread of its own; the program's
// thread only hands over the board and the events, so a broker that is
// away, goes away or is slow never holds up the game.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "pc/board.h"

namespace host::onair {

struct MqttOptions {
  std::string url;  // empty: no publisher
  std::string user, passwordFile, caFile;
  bool discovery = false;
};

// Takes --mqtt=, --mqtt-user=, --mqtt-password-file=, --mqtt-cafile= and
// --mqtt-discovery. False when arg is none of them; error is set when one
// of them lacks its value.
bool ParseMqttOption(std::string_view arg, MqttOptions& options, std::string& error);

struct Mqtt;
struct MqttHandle {
  std::shared_ptr<Mqtt> mqtt;  // shared with the client's thread
  MqttHandle();
  MqttHandle(MqttHandle&&) noexcept;
  MqttHandle& operator=(MqttHandle&&) noexcept;
  // Delivers what is still queued, then "offline"; waits at most 2 s for a
  // broker that is away or slow.
  ~MqttHandle();
};

// Starts the client. What keeps it from starting (a bad URL, a password
// file that cannot be read) is told as trouble and leaves it off: the game
// goes on without it.
void StartMqtt(MqttHandle& handle, const MqttOptions& options);
bool MqttOn(const MqttHandle& handle);
// The new board, json as BoardJson gives it.
void UpdateMqtt(MqttHandle& handle, const pc::board::Board& board, const std::string& json);
// A game event's text.
void MqttEvent(MqttHandle& handle, std::string_view text);
// The broker has acknowledged everything handed over so far.
bool MqttDelivered(const MqttHandle& handle);

}  // namespace host::onair
