#include "host/onair/overlay.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "pc/board.h"

namespace host::onair {
namespace {

// Viewers are few; each event stream holds a worker while it is open.
constexpr std::size_t kWorkers = 32;
constexpr std::size_t kMaxRequestBody = 1024;
// A viewer that takes no bytes, sends no more or keeps an idle connection
// open for this long is let go; it also bounds how long the program's end
// waits on such a viewer (a browser keeps idle connections open).
constexpr auto kViewerTimeout = std::chrono::seconds(1);
constexpr auto kKeepAlivePing = std::chrono::seconds(15);
constexpr int kNotFound = 404;
constexpr auto kStartPoll = std::chrono::milliseconds(1);

}  // namespace

struct Overlay {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::mutex mutex;  // guards what follows
  std::condition_variable changed;
  std::string json = "{\"live\":false}";
  std::uint64_t version = 0;
  bool stopping = false;
};

namespace {

std::string Snapshot(Overlay& o, std::uint64_t& version) {
  std::lock_guard lock(o.mutex);
  version = o.version;
  return o.json;
}

// One event stream: the board at once, then each change; a comment line
// now and then finds viewers that went away.
void ServeEvents(Overlay& o, httplib::Response& res) {
  res.set_header("Cache-Control", "no-cache");
  res.set_chunked_content_provider(
      "text/event-stream",
      [&o, seen = std::uint64_t{0}, first = true](std::size_t, httplib::DataSink& sink) mutable {
        std::unique_lock lock(o.mutex);
        if (!first) {
          o.changed.wait_for(lock, kKeepAlivePing,
                             [&] { return o.stopping || o.version != seen; });
        }
        first = false;
        if (o.stopping) {
          sink.done();
          return false;
        }
        std::string message;
        if (o.version != seen || seen == 0) {
          seen = o.version;
          message = "data: " + o.json + "\n\n";
        } else {
          message = ": still here\n\n";
        }
        lock.unlock();
        return sink.write(message.data(), message.size());
      });
}

void Routes(Overlay& o) {
  auto& s = o.server;
  s.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };  // the server owns it
  // A port in use stays refused: no sharing it with another listener.
  s.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  s.set_payload_max_length(kMaxRequestBody);
  s.set_read_timeout(kViewerTimeout);
  s.set_write_timeout(kViewerTimeout);
  s.set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(kViewerTimeout).count());
  s.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(pc::board::Page(), "text/html; charset=utf-8");
  });
  s.Get("/display", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(pc::board::DisplayPage(), "text/html; charset=utf-8");
  });
  s.Get("/board.json", [&o](const httplib::Request&, httplib::Response& res) {
    std::uint64_t v = 0;
    res.set_header("Cache-Control", "no-cache");
    res.set_content(Snapshot(o, v), "application/json");
  });
  s.Get("/events", [&o](const httplib::Request&, httplib::Response& res) { ServeEvents(o, res); });
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.status == kNotFound) res.set_content("Not found\n", "text/plain");
  });
}

}  // namespace

OverlayHandle::OverlayHandle() = default;
OverlayHandle::OverlayHandle(OverlayHandle&&) noexcept = default;
OverlayHandle& OverlayHandle::operator=(OverlayHandle&&) noexcept = default;

OverlayHandle::~OverlayHandle() {
  if (!overlay) return;
  {
    std::lock_guard lock(overlay->mutex);
    overlay->stopping = true;
  }
  overlay->changed.notify_all();
  overlay->server.stop();
  if (overlay->thread.joinable()) overlay->thread.join();
}

bool StartOverlay(OverlayHandle& handle, const std::string& address, int port,
                  std::string& error) {
  auto o = std::make_unique<Overlay>();
  Routes(*o);
  int bound = port == 0 ? o->server.bind_to_any_port(address) : port;
  if (bound <= 0 || (port != 0 && !o->server.bind_to_port(address, port))) {
    error = "cannot listen on " + address + ":" + std::to_string(port) +
            " (in use, or not an address of this machine)";
    return false;
  }
  o->port = bound;
  Overlay* raw = o.get();
  o->thread = std::thread([raw] { raw->server.listen_after_bind(); });
  // Until the server runs, a stop would be missed and the thread never end.
  while (!o->server.is_running()) std::this_thread::sleep_for(kStartPoll);
  handle.overlay = std::move(o);
  return true;
}

int OverlayPort(const OverlayHandle& handle) { return handle.overlay ? handle.overlay->port : 0; }

void UpdateOverlay(OverlayHandle& handle, const std::string& json) {
  if (!handle.overlay) return;
  {
    std::lock_guard lock(handle.overlay->mutex);
    handle.overlay->json = json;
    ++handle.overlay->version;
  }
  handle.overlay->changed.notify_all();
}

}  // namespace host::onair
