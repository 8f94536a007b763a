#include "host/onair/overlay.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "host/onair/overlay_server.h"
#include "host/onair/trouble.h"

namespace host::onair {
namespace {

// Connections are capped so the program always keeps descriptors for its
// own files; one address gets no more than a share of them.
constexpr rlim_t kConnectionsMax = 2048;
constexpr rlim_t kKeptDescriptors = 256;
constexpr unsigned kPerAddressMax = 64;
// Event streams may hold three quarters of the connections; the rest stay
// for new viewers and short requests.
constexpr unsigned kStreamShareNumerator = 3;
constexpr unsigned kStreamShareDenominator = 4;
// Memory a connection may use: its request's headers must fit.
constexpr std::size_t kConnectionMemory = 48 * 1024;
// Connections the system holds until the loop takes them (a burst of
// viewers at once).
constexpr int kBacklog = 1024;
constexpr std::string_view kSource = "overlay";

// The limit counts the whole process's descriptors, so part of it is held back. A soft limit of
// 1024 leaves 768 connections, 512 is halved to 256, and 65536 is cut to the maximum of 2048.
unsigned ConnectionCap() {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) {
    return kConnectionsMax;
  }
  const rlim_t soft = files.rlim_cur;
  const rlim_t room = soft > 2 * kKeptDescriptors ? soft - kKeptDescriptors : soft / 2;
  return static_cast<unsigned>(std::min(kConnectionsMax, room));
}

// Asks the socket itself, since a wish for port 0 lets the system choose the number. Gives 0 when
// the socket cannot tell.
int PortOf(int fd) {
  sockaddr_storage a{};
  socklen_t size = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) return 0;
  if (a.ss_family == AF_INET) {
    sockaddr_in v4{};
    std::memcpy(&v4, &a, sizeof v4);
    return ntohs(v4.sin_port);
  }
  if (a.ss_family == AF_INET6) {
    sockaddr_in6 v6{};
    std::memcpy(&v6, &a, sizeof v6);
    return ntohs(v6.sin6_port);
  }
  return 0;
}

// A listening socket on address:port, or -1. A port in use stays refused.
int Listen(const std::string& address, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    // Non-blocking, so that taking a connection that has already gone cannot hold up the one
    // thread.
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    // Lets a restarted program bind while old connections of the port are still in TIME_WAIT.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, kBacklog) != 0) {
      ::close(fd);
      // Back to -1, so that the loop tries the next address and a closed descriptor is never
      // returned.
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

void Wake(Overlay& o) { PostWake(o.wake->fd); }

void NoteConnection(void* cls, MHD_Connection* connection, void**,
                    MHD_ConnectionNotificationCode code) {
  Overlay& o = *static_cast<Overlay*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
    o.connections.erase(connection);
    o.runAgain = true;
    return;
  }
  o.runAgain = true;
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  o.connections[connection] = {info ? info->connect_fd : -1,
                               OverlayClock::now() + kRequestDeadline};
}

// The next request on a kept connection has its own deadline.
void NoteCompleted(void* cls, MHD_Connection* connection, void** requestState,
                   MHD_RequestTerminationCode) {
  Overlay& o = *static_cast<Overlay*>(cls);
  if (*requestState != &o) EndControl(requestState);
  if (auto it = o.connections.find(connection); it != o.connections.end()) {
    it->second.deadline = OverlayClock::now() + kRequestDeadline;
  }
}

// A connection whose request is late is shut; the library then closes it.
void DropLateRequests(Overlay& o) {
  const auto now = OverlayClock::now();
  for (auto& [connection, awaited] : o.connections) {
    if (awaited.deadline > now || awaited.fd < 0) continue;
    ::shutdown(awaited.fd, SHUT_RDWR);
    // The entry stays until the library reports the close. Left in the past, its deadline would
    // make WaitMs return 0 and the loop spin until then.
    awaited.deadline = OverlayClock::time_point::max();
  }
}

// How long the loop may sleep, in ms: until the library's own next timeout,
// the first late request or the next ping, whichever comes first.
int WaitMs(const Overlay& o) {
  OverlayClock::time_point until = std::min(o.nextPing, o.nextStallCheck);
  for (const auto& [connection, awaited] : o.connections) {
    if (awaited.fd >= 0) until = std::min(until, awaited.deadline);
  }
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - OverlayClock::now());
  long long ms = std::max<long long>(0, left.count());
  MHD_UNSIGNED_LONG_LONG due = 0;
  if (MHD_get_timeout(o.daemon, &due) == MHD_YES && due < static_cast<MHD_UNSIGNED_LONG_LONG>(ms)) {
    ms = static_cast<long long>(due);
  }
  return static_cast<int>(ms);
}

// Turns of the library while connections come and go: it takes up resumed
// connections, and new ones after it was at its limit, only at the start
// of a turn, and they must not wait for the next event. Bounded, so a
// crowd at the door cannot keep the loop from its other work.
constexpr int kTurnsMax = 64;
bool Serve(Overlay& o) {
  for (int turn = 0; turn < kTurnsMax; ++turn) {
    o.runAgain = false;
    ReleaseStreams(o);
    if (MHD_run(o.daemon) != MHD_YES) return false;
    if (!o.runAgain) break;
  }
  return true;
}

void StopDaemon(Overlay& o) {
  ResumeStreams(o);  // the library stops only with no stream suspended
  MHD_stop_daemon(o.daemon);
  o.daemon = nullptr;
}

// One wake serves the viewers and the guest alike.
void RunLoop(Overlay& o) {
  NameThread("qv-network");
  const MHD_DaemonInfo* info = MHD_get_daemon_info(o.daemon, MHD_DAEMON_INFO_EPOLL_FD);
  const int events = info ? info->epoll_fd : -1;
  o.nextPing = OverlayClock::now() + kKeepAlivePing;
  while (!o.ending) {
    if (o.daemon != nullptr && o.stopping) StopDaemon(o);
    const bool serving = o.daemon != nullptr;
    std::array<pollfd, 3> polls = {{{serving ? events : -1, POLLIN, 0}, {o.wake->fd, POLLIN, 0}}};
    polls[2] = {-1, 0, 0};
    auto due = OverlayClock::time_point::max();
    if (o.guest) o.guest->prepare(polls[2], due);
    int wait = MillisUntil(due);
    if (serving) wait = wait < 0 ? WaitMs(o) : std::min(wait, WaitMs(o));
    ::poll(polls.data(), polls.size(), wait);
    if (polls[1].revents & POLLIN) TakeWakes(o.wake->fd);
    TakeBoard(o);
    if (serving) {
      PingStreams(o);
      if (!Serve(o)) {
        ReportTrouble(kSource, "stopped serving");
        StopDaemon(o);
      } else {
        DropLateRequests(o);
        o.nextStallCheck = DropStalledStreams(o);
      }
    }
    if (o.guest) o.guest->turn(polls[2].revents);
  }
  if (o.daemon != nullptr) StopDaemon(o);
  if (o.guest) o.guest->finish();
}

MHD_Daemon* StartDaemon(Overlay& o, int listener, const OverlaySettings& settings) {
  const bool https = !settings.certificate.empty() && !settings.key.empty();
  std::vector<MHD_OptionItem> tls;
  if (https) {
    tls.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(settings.key.c_str())});
    tls.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(settings.certificate.c_str())});
  }
  tls.push_back({MHD_OPTION_END, 0, nullptr});
  return MHD_start_daemon(
      MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ITC | (https ? MHD_USE_TLS : 0), 0,
      nullptr, nullptr, &AnswerRequest, &o, MHD_OPTION_LISTEN_SOCKET, listener,
      MHD_OPTION_CONNECTION_LIMIT, ConnectionCap(), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
      kPerAddressMax, MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
      MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(kRequestDeadline.count()),
      MHD_OPTION_NOTIFY_CONNECTION, &NoteConnection, &o, MHD_OPTION_NOTIFY_COMPLETED,
      &NoteCompleted, &o, MHD_OPTION_UNESCAPE_CALLBACK, &UnescapeTarget, &o, MHD_OPTION_ARRAY,
      tls.data(), MHD_OPTION_END);
}

}  // namespace

OverlayHandle::OverlayHandle() = default;
OverlayHandle::OverlayHandle(OverlayHandle&&) noexcept = default;
OverlayHandle& OverlayHandle::operator=(OverlayHandle&&) noexcept = default;

OverlayHandle::~OverlayHandle() {
  if (!overlay) return;
  overlay->stopping = true;
  overlay->ending = true;
  Wake(*overlay);
  if (overlay->thread.joinable()) overlay->thread.join();
}

bool StartOverlay(OverlayHandle& handle, const OverlaySettings& settings, std::string& error) {
  auto o = std::make_unique<Overlay>();
  o->hostNames = settings.hostNames;
  o->controlToken = settings.controlToken;
  if (!settings.certificate.empty() && MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES) {
    error = "this build of the web server library has no HTTPS";
    return false;
  }
  o->streamCap = ConnectionCap() * kStreamShareNumerator / kStreamShareDenominator;
  o->loopbackStreamCap = settings.loopbackStreams;
  o->streamBacklog = settings.streamBacklog;
  o->report = settings.report;
  o->pages = settings.pages;
  o->routes = settings.routes;
  const int listener = Listen(settings.address, settings.port);
  if (listener < 0) {
    error = "cannot listen on " + settings.address + ":" + std::to_string(settings.port) +
            " (in use, or not an address of this machine)";
    return false;
  }
  o->port = PortOf(listener);
  o->wake = std::make_shared<LoopWake>();
  TakeBoard(*o);
  o->daemon = o->wake->fd < 0 ? nullptr : StartDaemon(*o, listener, settings);
  if (o->daemon == nullptr) {
    ::close(listener);
    error = "cannot start the overlay on " + settings.address + ":" + std::to_string(o->port);
    if (!settings.certificate.empty()) error += " (are the certificate and its key good PEM?)";
    return false;
  }
  Overlay* raw = o.get();
  o->thread = std::thread([raw] { RunLoop(*raw); });
  handle.overlay = std::move(o);
  return true;
}

int OverlayPort(const OverlayHandle& handle) { return handle.overlay ? handle.overlay->port : 0; }

void UpdateOverlay(OverlayHandle& handle, const std::string& json, const std::string& stamp) {
  if (!handle.overlay) return;
  {
    std::lock_guard lock(handle.overlay->mutex);
    handle.overlay->json = json;
    handle.overlay->stamp = stamp;
    ++handle.overlay->version;
  }
  Wake(*handle.overlay);
}

void HostOnOverlay(OverlayHandle& handle, LoopGuest guest) {
  if (!handle.overlay) return;
  {
    std::lock_guard lock(handle.overlay->mutex);
    handle.overlay->arriving = std::move(guest);
  }
  Wake(*handle.overlay);
}

std::shared_ptr<LoopWake> OverlayWake(const OverlayHandle& handle) {
  return handle.overlay ? handle.overlay->wake : nullptr;
}

void StopServing(OverlayHandle& handle) {
  if (!handle.overlay) return;
  handle.overlay->stopping = true;
  Wake(*handle.overlay);
}

}  // namespace host::onair
