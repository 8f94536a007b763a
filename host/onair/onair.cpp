/*
 * Reads the program's on-air options, starts the services they ask for and passes them each board
 * change and game event. Start opens the feed and the game log, then the overlay, then MQTT, and
 * registers the board listener last, when what it feeds is ready. Session owns the running
 * services, and destroying them ends them in a set order within one shared deadline.
 */
#include "host/onair/onair.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "host/onair/feed.h"
#include "host/onair/gamelog.h"
#include "host/onair/overlay.h"
#include "host/onair/pairing.h"
#include "host/onair/text.h"
#include "host/onair/trouble.h"
#include "pc/board.h"

namespace host::onair {

// The board listener holds a plain pointer to this object, so it must stay at one address from
// Start until the destructor has removed the listener.
struct Services {
  Feed feed;
  GameLog log;
  OverlayHandle overlay;
  MqttHandle mqtt;
  std::uint64_t boardsMade = 0;  // the last board's seq
  int listener = 0;
  // Every service gets the same end: at most kServiceEndWait from now,
  // whatever its disk or its broker does.
  ~Services() {
    // First of all, as the listener's callbacks use the members ended below. listener is still 0
    // when Start failed before registering it.
    if (listener != 0) pc::board::Unlisten(listener);
    // Feed and log are both asked to end before either is waited for, so their waits overlap and
    // share this one moment instead of adding up.
    const auto deadline = WorkerClock::now() + kServiceEndWait;
    AskFeedToEnd(feed);
    AskGameLogToEnd(log);
    StopServing(overlay);                            // at once, whatever the viewers do
    { MqttHandle stopped = std::move(mqtt); }        // bounded by its own end wait
    { OverlayHandle stopped = std::move(overlay); }  // its thread, which ran MQTT's session
    EndFeed(feed, deadline);
    EndGameLog(log, deadline);
  }
};

namespace {

constexpr int kLastPort = 65535;
constexpr std::size_t kHostNameMax = 253;

// Takes 0, unlike the broker's port. A negative overlayPort is what means no overlay, and no text
// can produce one here.
bool ParsePort(std::string_view text, int& port) {
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < 0 || value > kLastPort) {
    return false;
  }
  port = value;
  return true;
}

// PORT or ADDRESS:PORT (an IPv6 address in brackets: [::1]:PORT).
bool ParseOverlay(std::string_view v, OnAirOptions& o, std::string& error) {
  // "8080" keeps this address; "[::1]:8080" gives "::1" without the brackets, and ":8080" is
  // refused for its empty address.
  std::string_view address = "127.0.0.1";
  std::string_view port = v;
  auto colon = v.rfind(':');
  if (colon != std::string_view::npos) {
    address = v.substr(0, colon);
    port = v.substr(colon + 1);
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']') {
      address = address.substr(1, address.size() - 2);
    }
  }
  if (address.empty() || !ParsePort(port, o.overlayPort)) {
    error = "bad overlay '" + std::string(v) + "' (PORT or ADDRESS:PORT)";
    return false;
  }
  o.overlayAddress = address;
  return true;
}

// A PEM file's text; false with a message.
bool ReadPem(const std::string& file, std::string& text, std::string& error) {
  // 1 MiB; a file of exactly 1048576 bytes still passes. The size is compared after the file has
  // been read.
  constexpr std::size_t kPemMax = 1 << 20;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  if (in) all << in.rdbuf();
  text = all.str();
  if (!in || text.empty() || text.size() > kPemMax) {
    error = "cannot read " + file;
    return false;
  }
  return true;
}

// Looks only at how the options fit together and opens no file. The later steps rely on it:
// --control implies an overlay, and a certificate implies a key.
bool CheckOverlayOptions(const OnAirOptions& o, std::string& error) {
  if (o.overlayPort < 0 && o.control) {
    error = "--control needs --overlay=PORT";
  } else if (o.overlayPort < 0 && (!o.certFile.empty() || !o.keyFile.empty())) {
    error = "--overlay-cert and --overlay-key need --overlay=PORT";
  } else if (o.certFile.empty() != o.keyFile.empty()) {
    error = "--overlay-cert and --overlay-key go together";
  } else {
    return true;
  }
  return false;
}

// The certificate and key, and with --control the token (from the data
// folder, which it gives).
bool SetUpControl(const OnAirOptions& o, OverlaySettings& settings, std::string& folder,
                  std::string& error) {
  const bool https = !o.certFile.empty();
  if (https && (!ReadPem(o.certFile, settings.certificate, error) ||
                !ReadPem(o.keyFile, settings.key, error))) {
    return false;
  }
  if (!o.control) return true;
  // DataFolder has to come first, since it fills in the folder that ControlToken uses.
  return DataFolder(folder, error) &&
         ControlToken(folder, o.newToken, settings.controlToken, error);
}

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.';
}

// NAME[,NAME...]: host names such as a request's Host gives.
bool ParseHosts(std::string_view v, OnAirOptions& o, std::string& error) {
  // Each name is added as soon as it passes, so the names before a bad one stay in o. "a,,b" and
  // "a," are both refused for their empty name.
  while (true) {
    const auto comma = v.find(',');
    const std::string_view name = v.substr(0, comma);
    if (name.empty() || name.size() > kHostNameMax ||
        !std::all_of(name.begin(), name.end(), IsNameCharacter)) {
      error = "bad overlay host '" + std::string(name) + "' (names of letters, digits, - and .)";
      return false;
    }
    o.overlayHosts.emplace_back(name);
    if (comma == std::string_view::npos) return true;
    v = v.substr(comma + 1);
  }
}

}  // namespace

// True means that the argument was recognised, not that it was good: a bad value returns true with
// error set, so the caller must look at both. error must be empty on entry, or the overlay values
// are not parsed.
bool ParseOption(std::string_view arg, OnAirOptions& o, std::string& error) {
  auto value = [&](std::string_view key, std::string& into) {
    if (arg.substr(0, key.size()) != key) return false;
    into = arg.substr(key.size());
    if (into.empty()) error = std::string(key) + " needs a value";
    return true;
  };
  std::string overlay;
  if (value("--feed=", o.feedDir) || value("--log=", o.logFile)) return true;
  if (ParseMqttOption(arg, o.mqtt, error)) return true;
  if (value("--overlay=", overlay)) {
    // When the value is missing, error already says so; parsing the empty text would replace that
    // message.
    if (error.empty()) ParseOverlay(overlay, o, error);
    return true;
  }
  if (arg == "--control" || arg == "--control-new-token") {
    o.control = true;
    // Once set it stays set, so a later --control does not cancel --control-new-token.
    o.newToken = o.newToken || arg == "--control-new-token";
    return true;
  }
  if (value("--overlay-cert=", o.certFile) || value("--overlay-key=", o.keyFile)) return true;
  if (value("--overlay-host=", overlay)) {
    if (error.empty()) ParseHosts(overlay, o, error);
    return true;
  }
  return false;
}

// These are defaulted here because destroying the owned services needs the full Services type,
// which is defined above.
Session::Session() = default;
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;
Session::~Session() = default;

int Session::OverlayPort() const { return services ? onair::OverlayPort(services->overlay) : 0; }

bool Session::MqttDelivered() const { return services && onair::MqttDelivered(services->mqtt); }

void Session::Settle() {
  if (!services) return;
  SettleFeed(services->feed);
  SettleGameLog(services->log);
}

// MQTT is ended first to get its result, as its handle goes away with the services. ended lets
// Trouble go on reporting once they are gone.
void Session::End() {
  ended = services != nullptr;
  if (services) mqttLost = EndMqtt(services->mqtt);
  services.reset();
}

std::string Session::Trouble() const {
  if (!services && !ended) return {};
  std::string t;
  for (const auto& line : TroubleLines()) t += (t.empty() ? "" : "\n") + line;
  return t;
}

// The services belong to a local pointer until the last step, so a return on failure destroys it
// and ends whatever had been started. session.services is set only on success.
bool Start(const OnAirOptions& options, Session& session, std::string& error) {
  ResetTrouble();
  auto s = std::make_unique<Services>();
  if (!options.feedDir.empty() && !OpenFeed(s->feed, options.feedDir, error)) return false;
  if (!options.logFile.empty() && !OpenGameLog(s->log, options.logFile, error)) return false;
  if (!CheckOverlayOptions(options, error)) return false;
  OverlaySettings overlay;
  overlay.address = options.overlayAddress;
  overlay.port = options.overlayPort;
  overlay.hostNames = options.overlayHosts;
  overlay.loopbackStreams = options.overlayLoopbackStreams;
  overlay.pages = options.overlayPages;
  if (options.report && !options.logFile.empty() && !s->log.pipe) {
    // Both are captured by value, because options is a reference that may be gone when the overlay
    // calls this.
    overlay.report = [make = options.report, file = options.logFile] { return make(file); };
  }
  std::string folder;
  // SetUpControl fills in the certificate, key and token, so it must run before StartOverlay is
  // given the settings.
  if (options.overlayPort >= 0 && (!SetUpControl(options, overlay, folder, error) ||
                                   !StartOverlay(s->overlay, overlay, error))) {
    return false;
  }
  if (options.control) {
    // Comes after the overlay has started, so that the port in the address is the one it reports
    // and not merely the one asked for.
    session.padUrl = PadUrl(ReachableAddress(options.overlayAddress), OverlayPort(s->overlay),
                            !overlay.certificate.empty(), overlay.controlToken);
    if (!WritePadUrl(folder, session.padUrl, error)) return false;
  }
  // One network thread: MQTT's session beside the overlay, when there is one.
  OverlayHandle* host = options.overlayPort >= 0 ? &s->overlay : nullptr;
  if (!options.mqtt.url.empty() && !StartMqtt(s->mqtt, options.mqtt, error, host)) return false;
  // Stays valid after the move into session below, which hands over the pointer and leaves the
  // object where it is.
  Services* raw = s.get();
  s->listener = pc::board::Listen(
      [raw](const pc::board::Board& board) {
        const bool feedOn = raw->feed.worker.Running();
        const bool overlayOn = OverlayPort(raw->overlay) != 0;
        const bool mqttOn = MqttOn(raw->mqtt);
        // Returns before the count goes up, so a board that no service takes uses no number and no
        // JSON is made for it.
        if (!feedOn && !overlayOn && !mqttOn) return;
        // Counted up before use: the first board sent has number 1. The feed, MQTT and the overlay
        // share the stamped text, so one board has the same number in all three.
        const BoardStamp stamp{++raw->boardsMade, MadeNow()};
        const std::string json = BoardJson(board, &stamp);  // once for all
        if (feedOn) WriteFeed(raw->feed, board, json);
        // The overlay's wake serves MQTT's session too: one wake a change.
        if (mqttOn) UpdateMqtt(raw->mqtt, board, json, !overlayOn);
        // Comes after MQTT has been given the board, so that the wake finds both ready.
        if (overlayOn) UpdateOverlay(raw->overlay, json, StampJson(stamp));
      },
      [raw](const pc::board::Board&, std::string_view text) {
        // Events take no stamp and leave boardsMade as it is.
        WriteGameLog(raw->log, text);
        MqttEvent(raw->mqtt, text);
      });
  session.services = std::move(s);
  return true;
}

}  // namespace host::onair
