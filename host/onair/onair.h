// Broadcast services fed from the board channel: text files for text
// sources (--feed=DIR), a web overlay (--overlay=[ADDR:]PORT, with
// --overlay-host=NAME,... for the names it answers to besides localhost),
// a game log (--log=FILE, with the overlay's /report made from it) and an
// MQTT publisher (--mqtt=URL). With --control the overlay also takes
// commands (host/onair/control.h) and serves the scoring pad at /pad;
// --overlay-cert=FILE and --overlay-key=FILE make it speak HTTPS.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/onair/mqtt.h"
#include "host/onair/overlay.h"

namespace host::onair {

struct OnAirOptions {
  std::string feedDir;
  std::string overlayAddress = "127.0.0.1";
  int overlayPort = -1;  // -1: no overlay; 0: any free port
  std::vector<std::string> overlayHosts;
  bool control = false;
  bool newToken = false;  // --control-new-token: a new token replaces the old
  std::string certFile, keyFile;
  unsigned overlayLoopbackStreams = OverlaySettings{}.loopbackStreams;
  std::string logFile;
  MqttOptions mqtt;
  // The overlay's /report: the page of the log in the file named (the
  // program's main hands it over); none, or a log that is a pipe: no page.
  std::function<std::string(const std::string& logFile)> report;
  // The overlay's pages (the program's main hands them over); none: the
  // overlay serves only the board, its events and /report.
  OverlayPages overlayPages;
  bool Any() const {
    return !feedDir.empty() || overlayPort >= 0 || !logFile.empty() || !mqtt.url.empty() ||
           control || !certFile.empty() || !keyFile.empty();
  }
};

// Takes --feed=, --overlay=, --overlay-host=, --log=, the --control and
// --overlay-cert/--overlay-key options and the --mqtt options.
// False when arg is none of them; error is set when it is one of them with
// a bad value.
bool ParseOption(std::string_view arg, OnAirOptions& options, std::string& error);

struct Services;
// The running services; they stop when this goes.
struct Session {
  std::unique_ptr<Services> services;
  bool ended = false;
  bool mqttLost = false;  // the end found data that never reached the broker
  Session();
  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;
  ~Session();
  // The overlay's port (0 without an overlay).
  int OverlayPort() const;
  // The scoring pad's address with the token (empty without --control).
  std::string padUrl;
  // Waits until the feed's files and the log hold every change and line
  // handed to them.
  void Settle();
  // Trouble met while running (a write that failed), for the end.
  std::string Trouble() const;
  // Stops the services (the feed writes what is left, the log reaches the
  // disk, the broker gets what is still queued), waiting at most 2 s for
  // them whatever their disks do; Trouble still tells what they met and
  // what they did not write.
  void End();
  // The broker has everything published so far.
  bool MqttDelivered() const;
  // After End: something handed to the broker never reached it.
  bool MqttLostData() const { return mqttLost; }
};

// Starts what options ask for. False with a message when one cannot start
// (a feed folder that cannot be made, a log that cannot be opened, a port
// in use, an MQTT option that cannot be used).
bool Start(const OnAirOptions& options, Session& session, std::string& error);

}  // namespace host::onair
