// The overlay server's own record, shared by its files. One thread runs the
// server's loop and every callback the library makes, and the turns of a
// guest (the MQTT session) beside them; the program's thread only hands
// over the board under `mutex` and wakes the loop.
#pragma once
#include <microhttpd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/onair/control.h"
#include "host/onair/net_loop.h"
#include "host/onair/overlay.h"

namespace host::onair {

using OverlayClock = std::chrono::steady_clock;

// A request not whole this long after its connection opened (or after the
// connection's last answer) is dropped; so is an idle connection.
inline constexpr auto kRequestDeadline = std::chrono::seconds(5);
// A heartbeat this often tells event viewers the program runs (and finds
// viewers that went away).
inline constexpr auto kKeepAlivePing = std::chrono::seconds(1);
// A stream whose viewer took nothing for this long, with something to
// send, is given up.
inline constexpr auto kStreamStall = std::chrono::seconds(10);

struct EventStream;

// A connection whose next request is awaited, and until when.
struct Awaited {
  int fd = -1;
  OverlayClock::time_point deadline = OverlayClock::time_point::max();
  bool badTarget = false;  // the request's path or query held a control byte
};

struct Overlay {
  MHD_Daemon* daemon = nullptr;
  std::thread thread;
  int port = 0;
  std::shared_ptr<LoopWake> wake;       // a new board, a guest's work, or the end
  std::atomic<bool> stopping{false};    // serve no more
  std::atomic<bool> ending{false};      // and end the loop
  std::vector<std::string> hostNames;   // besides localhost
  std::function<std::string()> report;  // the page of /report, or none
  OverlayPages pages;                   // the program's, served as they are
  std::vector<OverlayRoute> routes;     // empty: the board's
  unsigned streamCap = 0;               // event streams in all
  int streamBacklog = 0;                // 0: the board's
  unsigned loopbackStreamCap = 0;       // from this machine's own addresses
  std::string controlToken;             // empty: no control API
  RateLimit rate;                       // the control API's, by client address

  std::mutex mutex;  // guards json, stamp, version and arriving
  std::string json = "{\"live\":false}";
  std::string stamp = "{\"seq\":0,\"made\":null}";
  std::uint64_t version = 1;
  std::optional<LoopGuest> arriving;  // a guest the loop has not taken yet

  // The loop's own, untouched by other threads.
  std::optional<LoopGuest> guest;
  std::uint64_t messageVersion = 0;
  std::shared_ptr<const std::string> message;  // the board as an event
  std::shared_ptr<const std::string> beat;     // the heartbeat event
  std::uint64_t pings = 0;
  OverlayClock::time_point nextPing;
  std::unordered_map<MHD_Connection*, Awaited> connections;
  bool runAgain = false;  // a connection closed or was resumed in a turn
  std::unordered_set<EventStream*> streams;
  std::uint64_t streamsOpened = 0;
  OverlayClock::time_point nextStallCheck = OverlayClock::time_point::max();
};

// The library's callback for each request.
MHD_Result AnswerRequest(void* overlay, MHD_Connection* connection, const char* url,
                         const char* method, const char* version, const char* uploadData,
                         std::size_t* uploadSize, void** requestState);

// Event streams (overlay_events.cpp): the route, and what the loop does
// for them when the board changes, a ping is due, and at the end.
MHD_Result ServeEvents(Overlay& o, MHD_Connection* connection);
void TakeBoard(Overlay& o);
void PingStreams(Overlay& o);
void ResumeStreams(Overlay& o);
// Wakes the waiting streams that were given up, so the library ends them.
void ReleaseStreams(Overlay& o);
// Gives up streams whose viewers stopped reading; when the next may stall.
OverlayClock::time_point DropStalledStreams(Overlay& o);

// The library's unescaping of a request's path and query, which notes a
// control byte (%00 and the like) for the request's screening.
std::size_t UnescapeTarget(void* overlay, MHD_Connection* connection, char* text);

// What every answer carries: no type guessing, no framing by another site,
// and a policy that lets a page run only its own inline scripts (by their
// hashes) and talk only to this server.
void AddCommonHeaders(MHD_Response* response, std::string_view type, std::string_view body);

// The control API (overlay_control.cpp): the first call for a request to
// it, and the calls that bring its body. Both answer at once or return
// MHD_YES for more.
MHD_Result BeginControl(Overlay& o, MHD_Connection* connection, std::string_view method,
                        void** requestState);
MHD_Result ContinueControl(Overlay& o, MHD_Connection* connection, const char* uploadData,
                           std::size_t* uploadSize, void** requestState);
// A control request's state, freed when its request ends.
void EndControl(void** requestState);

// Queues an answer with its body copied; noCache asks viewers not to keep it.
MHD_Result Answer(MHD_Connection* connection, unsigned status, std::string_view body,
                  std::string_view type, bool noCache = false);

}  // namespace host::onair
