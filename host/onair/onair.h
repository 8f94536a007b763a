// Broadcast services fed from the board channel: text files for text
// sources (--feed=DIR), a web overlay (--overlay=[ADDR:]PORT, with
// --overlay-host=NAME,... for the names it answers to besides localhost)
// and a game log (--log=FILE).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host::onair {

struct OnAirOptions {
  std::string feedDir;
  std::string overlayAddress = "127.0.0.1";
  int overlayPort = -1;  // -1: no overlay; 0: any free port
  std::vector<std::string> overlayHosts;
  std::string logFile;
  bool Any() const { return !feedDir.empty() || overlayPort >= 0 || !logFile.empty(); }
};

// Takes --feed=, --overlay=, --overlay-host= and --log=. False when arg is none of them;
// error is set when it is one of them with a bad value.
bool ParseOption(std::string_view arg, OnAirOptions& options, std::string& error);

struct Services;
// The running services; they stop when this goes.
struct Session {
  std::unique_ptr<Services> services;
  Session();
  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;
  ~Session();
  // The overlay's port (0 without an overlay).
  int OverlayPort() const;
  // Trouble met while running (a write that failed), for the end.
  std::string Trouble() const;
};

// Starts what options ask for. False with a message when one cannot start
// (a feed folder that cannot be made, a log that cannot be opened, a port
// in use).
bool Start(const OnAirOptions& options, Session& session, std::string& error);

}  // namespace host::onair
