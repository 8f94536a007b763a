// The board on an MQTT broker (--mqtt=URL): PREFIX/board with the board's
// JSON, a retained topic for each field, PREFIX/event for every game event
// and PREFIX/status. The connection's session runs on the network thread
// (beside the overlay, woken with it), its connecting on a thread of its
// own; the program's thread only hands over the board and the events, so a
// broker that is away, goes away or is slow never holds up the game.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "host/onair/overlay.h"
#include "pc/board.h"

namespace host::onair {

struct MqttOptions {
  std::string url;  // empty: no publisher
  std::string user, passwordFile, caFile;
  bool discovery = false;
  std::chrono::seconds connectTimeout{30};  // for each attempt's answer
  std::string version;                      // the program's, for discovery
};

// Takes --mqtt=, --mqtt-user=, --mqtt-password-file=, --mqtt-cafile=,
// --mqtt-connect-timeout= and --mqtt-discovery. False when arg is none of
// them; error is set when one of them has no value or a bad one.
bool ParseMqttOption(std::string_view arg, MqttOptions& options, std::string& error);

// The exit status of a run whose board or events did not all reach the
// broker (refused, dropped, or undelivered at the end), unless the program
// gave one of its own.
inline constexpr int kMqttLostStatus = 74;

struct Mqtt;
struct MqttHandle {
  std::shared_ptr<Mqtt> mqtt;  // shared with the client's thread
  MqttHandle();
  MqttHandle(MqttHandle&&) noexcept;
  MqttHandle& operator=(MqttHandle&&) noexcept;
  // EndMqtt, when it has not been called.
  ~MqttHandle();
};

// Starts the client. False with a message when an option cannot be used (a
// bad URL, a password file or CA file that cannot be read, a password
// without a user). A password from QVANE_MQTT_PASSWORD is wiped from the
// environment once read. With an overlay, the session runs on its thread;
// without, on a loop of its own.
bool StartMqtt(MqttHandle& handle, const MqttOptions& options, std::string& error,
               OverlayHandle* overlay = nullptr);
// Delivers what is still queued, then "offline"; waits at most 2 s for a
// broker that is away or slow, then tells what is still wrong and what was
// lost. True when something handed over never reached the broker.
bool EndMqtt(MqttHandle& handle);
bool MqttOn(const MqttHandle& handle);
// The new board, json as BoardJson gives it. wake false: the overlay's
// update that follows wakes the session too.
void UpdateMqtt(MqttHandle& handle, const pc::board::Board& board, const std::string& json,
                bool wake = true);
// A game event's text.
void MqttEvent(MqttHandle& handle, std::string_view text);
// The broker has acknowledged everything handed over so far.
bool MqttDelivered(const MqttHandle& handle);

}  // namespace host::onair
