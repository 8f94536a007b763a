// The web overlay: the program's page at "/", its full-window board at
// "/display", the board at "/board.json", every change as a server-sent
// event at "/events", and where it is given the game report at "/report".
// The pages are the program's, handed over by its main (OverlayPages).
// Requests only read.
// The program's thread only hands over the new board; the server's own
// thread talks to every viewer, each bounded in time, memory and number,
// so no viewer can stall the program or keep it from ending. A guest (the
// MQTT session) may run on that thread too, woken with it.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/onair/net_loop.h"

namespace host::onair {

struct Overlay;
struct OverlayHandle {
  std::unique_ptr<Overlay> overlay;
  OverlayHandle();
  OverlayHandle(OverlayHandle&&) noexcept;
  OverlayHandle& operator=(OverlayHandle&&) noexcept;
  ~OverlayHandle();  // stops the server at once, whatever the viewers do
};

// A route of another program's server built on this one: what a GET of
// path answers. kDocument is what UpdateOverlay gave last, kEvents its
// changes as server-sent events, kMade a body made for each request (on
// the server's thread).
struct OverlayRoute {
  enum class Kind { kDocument, kEvents, kMade };
  std::string path;
  Kind kind = Kind::kMade;
  std::string type;  // the content type of kDocument and kMade
  std::function<std::string()> make;
};

// The program's pages and what they load, served as they are; one not
// handed over (empty) is not found.
struct OverlayPages {
  std::string page{};       // "/": the scorebug
  std::string display{};    // "/display": the board filling a window
  std::string font{};       // "/pc-font.ttf": the TrueType font both write in
  std::string pad{};        // "/pad": the scoring pad, with the control API only
  std::string padScript{};  // "/pads.js": the pad's script, likewise
};

struct OverlaySettings {
  std::string address = "127.0.0.1";
  int port = 0;  // 0: any free port
  // Names a request's Host may give besides localhost (an IP address is
  // always accepted).
  std::vector<std::string> hostNames;
  // Not empty: the control API and the pad page are on, for this token.
  std::string controlToken;
  // Both given (PEM): the server speaks HTTPS.
  std::string certificate, key;
  // Event streams from this machine's own addresses (127.0.0.0/8, ::1), all
  // of them together: any of those addresses is this one machine.
  unsigned loopbackStreams = 64;
  // Bytes an event viewer may be behind before it is given up; 0: a dozen
  // boards' worth (a program whose document is larger says more).
  int streamBacklog = 0;
  // Makes the page of "/report", on the server's thread; none: no such page.
  std::function<std::string()> report;
  OverlayPages pages;
  // Empty: the board's pages, /board.json and /events.
  std::vector<OverlayRoute> routes{};
};

// Listens as settings say. False with a message when it cannot.
bool StartOverlay(OverlayHandle& handle, const OverlaySettings& settings, std::string& error);
int OverlayPort(const OverlayHandle& handle);
// The new board (as BoardJson gives it), or the document of other routes,
// for every viewer, and its stamp for the heartbeat (as StampJson gives it).
void UpdateOverlay(OverlayHandle& handle, const std::string& json, const std::string& stamp);

// The server's loop runs guest's turns too, until the handle goes.
void HostOnOverlay(OverlayHandle& handle, LoopGuest guest);
// What wakes the server's loop, for a guest's own hand-overs.
std::shared_ptr<LoopWake> OverlayWake(const OverlayHandle& handle);
// Stops serving at once (viewers are let go); a guest's turns go on until
// the handle goes.
void StopServing(OverlayHandle& handle);

}  // namespace host::onair
