/*
 * Runs the wall from start to end signal. The broker client's thread puts messages and connection
 * changes into one shared Hall under its mutex and wakes the main thread through an eventfd. The
 * main thread sleeps in poll, saves new results, and hands the web server a fresh picture when the
 * state has changed or a regular check is due. Signals are blocked before the server and the
 * client start. At the end the client is stopped before the last save, so no result can arrive
 * after it.
 */
#include "wall/wall.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>

#include "host/onair/overlay.h"
#include "host/onair/text.h"
#include "wall/courts.h"
#include "wall/json.h"
#include "wall/options.h"
#include "wall/page.h"
#include "wall/results.h"
#include "wall/subscriber.h"

namespace wall {
namespace {

// The page is sent a new picture at most this often, however many courts
// change: a full picture each time, so a slow viewer only skips pictures.
constexpr auto kPictureGap = std::chrono::milliseconds(40);
// Time alone changes states (stale, conflict over): looked at this often.
constexpr auto kStateCheck = std::chrono::seconds(1);
constexpr std::size_t kResultsShown = 30;
constexpr std::size_t kMaxCourtsFile = 1024 * 1024;
constexpr int kViewerBacklog = 1024 * 1024;

// The state shared by the client's thread, the main loop and the /results.csv route. It must
// outlive the server and the subscriber, whose callbacks hold references to it.
struct Hall {
  std::mutex mutex;  // guards what follows, shared with the client's thread
  Courts courts;
  std::vector<Result> results;
  bool resultsChanged = false;
  bool connected = false;
  std::string trouble;  // the broker's, while it lasts
  std::uint64_t shownTrouble = 0;
  bool signalled = false;  // woken for a change not yet looked at
  int wake = -1;           // eventfd: a change
  std::string prefix;
};

// Call with the mutex held. Many changes before the next picture cost one write: the first sets
// signalled, and Serve clears it under the same mutex when it looks at the state.
void Wake(Hall& h) {
  if (h.signalled) return;
  h.signalled = true;
  const std::uint64_t one = 1;
  (void)!::write(h.wake, &one, sizeof one);
}

void OnMessage(Hall& h, const Message& m) {
  const auto now = Clock::now();
  std::lock_guard lock(h.mutex);
  // Compared again below, so a message that altered nothing, such as a repeated board that leaves
  // the version alone, does not wake the main loop.
  const std::uint64_t before = h.courts.version;
  switch (m.topic) {
    case Topic::kBoard: TakeBoard(h.courts, m.court, m.payload, now); break;
    case Topic::kEvent:
      if (auto result = TakeEvent(h.courts, m.court, m.payload, host::onair::MadeNow())) {
        h.results.push_back(std::move(*result));
        h.resultsChanged = true;
      }
      break;
    case Topic::kStatus: TakeStatus(h.courts, m.court, m.payload, m.retained, now); break;
    case Topic::kInstance: TakeInstance(h.courts, m.court, m.payload, m.retained, now); break;
  }
  // A waiting result wakes the loop even when the version stood still, because the file must be
  // written too.
  if (h.courts.version != before || h.resultsChanged) Wake(h);
}

void OnConnection(Hall& h, bool connected, const std::string& why) {
  std::lock_guard lock(h.mutex);
  h.connected = connected;
  if (connected) {
    if (!h.trouble.empty()) std::cerr << "qvane-wall: connected to the broker again\n";
    h.trouble.clear();
  } else if (why != h.trouble) {
    h.trouble = why;
    std::cerr << "qvane-wall: " << why << '\n';
  }
  // The picture also shows the broker's state, so this counts as a change although no court moved.
  ++h.courts.version;
  Wake(h);
}

// The page's picture: the broker's state, every court and the latest results.
std::string Picture(Hall& h, Clock::time_point now) {
  // Needs the mutex held by the caller. The broker's value is "connected", "connecting" until a
  // first failure is told, and after that the failure's own words.
  return "{\"prefix\":" + Quote(h.prefix) + ",\"broker\":" +
         Quote(h.connected         ? "connected"
               : h.trouble.empty() ? "connecting"
                                   : h.trouble) +
         ",\"courts\":" + CourtsJson(h.courts, now) +
         ",\"results\":" + ResultsJson(h.results, kResultsShown) + "}";
}

bool ReadCourtsFile(const std::string& path, Courts& courts, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the courts file " + path;
    return false;
  }
  std::string text;
  // One byte more than allowed is asked for, so a file of exactly 1048576 bytes passes and a
  // longer one shows itself.
  text.resize(kMaxCourtsFile + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A shorter file ends the read early; gcount tells how much of the buffer is real.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxCourtsFile) {
    error = path + " is too large for a courts file";
    return false;
  }
  if (!ParseCourtsFile(text, courts.info, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

std::vector<host::onair::OverlayRoute> Routes(Hall& h) {
  using Kind = host::onair::OverlayRoute::Kind;
  return {
      {"/", Kind::kMade, "text/html; charset=utf-8", [] { return std::string(kWallPage); }},
      {"/courts.json", Kind::kDocument, "application/json", {}},
      {"/events", Kind::kEvents, {}, {}},
      {"/results.csv", Kind::kMade, "text/csv; charset=utf-8",
       [&h] {
         // The client's thread may be adding a result while a viewer fetches the file.
         std::lock_guard lock(h.mutex);
         return ResultsCsv(h.results);
       }},
  };
}

// The signals that end the wall, as a descriptor; blocked before any
// thread starts, so only this one takes them.
int EndSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  // Threads inherit this mask, so it must be set before the server and the client start. Left
  // unblocked, these signals would by default end the process before the last save.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

// Copies the list under the lock and writes it outside, so a slow disk does not hold up the
// client's thread.
void SaveIfChanged(Hall& h, const std::string& path) {
  std::vector<Result> results;
  {
    std::lock_guard lock(h.mutex);
    if (!h.resultsChanged) return;
    // Cleared before the write, not after: a result that comes in meanwhile sets it again and is
    // saved on a later pass.
    h.resultsChanged = false;
    results = h.results;
  }
  std::string error;
  if (!SaveResults(path, results, error)) {
    std::cerr << "qvane-wall: " << error << " (the results are kept until it can be written)\n";
    std::lock_guard lock(h.mutex);
    // Serve calls this on every pass and wakes at least for its regular check, so a failed write
    // is tried again about once a second.
    h.resultsChanged = true;
  }
}

// Until a signal: a new picture for the page whenever something changed
// (at most one each kPictureGap), and the results file after a new result.
void Serve(Hall& h, host::onair::OverlayHandle& overlay, int signals,
           const std::string& resultsPath) {
  std::string shown;
  std::uint64_t pictures = 0;
  // Set back by one gap so that the first picture need not wait.
  auto lastPicture = Clock::now() - kPictureGap;
  auto nextCheck = Clock::now();
  std::uint64_t shownVersion = ~std::uint64_t{0};
  bool pending = true;
  for (;;) {
    const auto now = Clock::now();
    auto until = nextCheck;
    // With a change pending, sleep only until the gap is over: a change 10 ms after the last
    // picture waits about 30 ms more.
    if (pending) until = std::min(until, lastPicture + kPictureGap);
    // Rounded up, since waking a fraction of a millisecond early would make the loop spin with a
    // wait of zero. A time already past becomes zero below.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    // Built anew each pass with empty revents, so a poll that fails counts as nothing ready.
    std::array<pollfd, 2> polls = {{{signals, POLLIN, 0}, {h.wake, POLLIN, 0}}};
    ::poll(polls.data(), polls.size(), static_cast<int>(std::max<long long>(0, wait)));
    if (polls[0].revents & POLLIN) return;
    if (polls[1].revents & POLLIN) {
      std::uint64_t count = 0;
      (void)!::read(h.wake, &count, sizeof count);
      // Stays set until the state has been looked at, because the read above has emptied the
      // eventfd and it will not wake the loop again for this change.
      pending = true;
    }
    SaveIfChanged(h, resultsPath);
    const auto at = Clock::now();
    const bool check = at >= nextCheck;
    if (!check && (!pending || at < lastPicture + kPictureGap)) continue;
    std::string picture;
    {
      std::lock_guard lock(h.mutex);
      // From here the next change writes to the eventfd again. Clearing it under the same lock
      // that reads the state leaves no gap in which a change could go unnoticed.
      h.signalled = false;
      // A check goes on even with the same version, as the passing of time can change what
      // CourtsJson gives.
      if (h.courts.version == shownVersion && !check) {
        pending = false;
        continue;
      }
      shownVersion = h.courts.version;
      picture = Picture(h, at);
    }
    pending = false;
    if (check) nextCheck = at + kStateCheck;
    // A check that finds nothing different sends nothing and uses up no picture number.
    if (picture == shown) continue;
    shown = std::move(picture);
    // The heartbeat's stamp: the picture's number and when it was made.
    const std::string stamp = "{\"seq\":" + std::to_string(++pictures) +
                              ",\"made\":" + Quote(host::onair::MadeNow()) + "}";
    host::onair::UpdateOverlay(overlay, shown, stamp);
    lastPicture = at;
  }
}

}  // namespace

int Run(const std::vector<std::string_view>& args) {
  Options options;
  std::string error;
  if (!ParseOptions(args, options, error)) {
    std::cerr << "qvane-wall: " << error << '\n';
    return kExitUsage;
  }
  Hall h;
  h.prefix = options.broker.prefix;
  if (!options.courtsFile.empty() && !ReadCourtsFile(options.courtsFile, h.courts, error)) {
    std::cerr << "qvane-wall: " << error << '\n';
    return kExitData;
  }
  // Before any thread starts, so no lock is needed; a damaged file ends the program here, before a
  // save could replace it.
  if (!LoadResults(options.resultsFile, h.results, error)) {
    std::cerr << "qvane-wall: " << error << '\n';
    return kExitData;
  }
  const int signals = EndSignals();
  h.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (signals < 0 || h.wake < 0) {
    std::cerr << "qvane-wall: cannot set up its own descriptors\n";
    return kExitUsage;
  }
  host::onair::OverlaySettings settings;
  settings.address = options.address;
  settings.port = options.port;
  settings.hostNames = options.hostNames;
  settings.routes = Routes(h);
  // A viewer may be a few pictures behind (one is all courts).
  settings.streamBacklog = kViewerBacklog;
  host::onair::OverlayHandle overlay;
  if (!host::onair::StartOverlay(overlay, settings, error)) {
    std::cerr << "qvane-wall: " << error << '\n';
    return kExitUsage;
  }
  SubscriberEvents events{
      [&h](const Message& m) { OnMessage(h, m); },
      [&h](bool connected, const std::string& why) { OnConnection(h, connected, why); }};
  SubscriberHandle subscriber;
  if (!StartSubscriber(subscriber, options, std::move(events), error)) {
    std::cerr << "qvane-wall: " << error << '\n';
    return kExitUsage;
  }
  std::cout << "qvane-wall: the courts under " << options.broker.prefix << "/ on "
            << options.broker.host << ":" << options.broker.port << " at http://"
            << (options.address.find(':') != std::string::npos ? "[" + options.address + "]"
                                                               : options.address)
            << ":" << host::onair::OverlayPort(overlay) << "/" << std::endl;
  Serve(h, overlay, signals, options.resultsFile);
  // Stops and joins the client's thread, so its callbacks are over before the last save and before
  // the eventfd is closed. The mutex must not be held here, since a callback may still want it.
  subscriber = {};
  SaveIfChanged(h, options.resultsFile);
  ::close(h.wake);
  ::close(signals);
  return kExitDone;
}

}  // namespace wall
