// Event streams: the board at once, then each change, and every second a
// heartbeat event with the last board's seq and made. A stream with nothing
// to send is suspended, so it holds no thread and costs the loop nothing
// until the board changes or a heartbeat is due. Streams are bounded on
// their own: a few per address, a few from this machine as a whole, and in
// all a share of the connections; a new viewer past a bound takes the place
// of the oldest stream of the same source. A viewer that stops reading is
// given up, and its socket's send buffer is small, so it holds little of
// the kernel's memory meanwhile; a viewer that falls behind gets the newest
// board, not each one between.
#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "host/onair/overlay_server.h"

namespace host::onair {

// Where a stream comes from: its address, and whether that is one of this
// machine's own.
struct StreamSource {
  std::array<unsigned char, sizeof(in6_addr)> address{};
  bool loopback = false;
  bool operator==(const StreamSource&) const = default;
};

struct EventStream {
  Overlay* overlay = nullptr;
  MHD_Connection* connection = nullptr;
  int fd = -1;
  StreamSource source;
  std::uint64_t order = 0;  // the stream's place among those opened
  std::shared_ptr<const std::string> sending;
  std::size_t sent = 0;
  std::uint64_t seen = 0;               // the board's version last sent
  std::uint64_t pinged = 0;             // the ping last sent
  OverlayClock::time_point progressed;  // the viewer last took something
  bool suspended = false;
  bool givenUp = false;
};

namespace {

constexpr std::size_t kStreamBlock = 4096;
constexpr unsigned kStreamsPerAddress = 32;
// The kernel doubles what is asked: a dozen boards' worth.
constexpr int kStreamSendBuffer = 4 * 1024;
// A viewer this far behind is given up at once; it comes back (browsers
// reconnect by themselves) to the newest board.
constexpr int kStreamBacklogMax = 16 * 1024;
constexpr unsigned char kLoopbackNet = 127;
constexpr std::size_t kMappedPrefix = 12;  // ::ffff:a.b.c.d

StreamSource SourceOf(MHD_Connection* connection) {
  StreamSource s;
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  const sockaddr* a = info ? info->client_addr : nullptr;
  if (a != nullptr && a->sa_family == AF_INET) {
    sockaddr_in v4{};
    std::memcpy(&v4, a, sizeof v4);
    std::memcpy(s.address.data(), &v4.sin_addr, sizeof v4.sin_addr);
    s.loopback = s.address[0] == kLoopbackNet;
  } else if (a != nullptr && a->sa_family == AF_INET6) {
    sockaddr_in6 v6{};
    std::memcpy(&v6, a, sizeof v6);
    std::memcpy(s.address.data(), &v6.sin6_addr, sizeof v6.sin6_addr);
    s.loopback = IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr) ||
                 (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr) && s.address[kMappedPrefix] == kLoopbackNet);
  }
  return s;
}

// The next message: a due heartbeat, else the board when it changed. The
// heartbeat goes first, so a board changing all the time never holds it up.
bool NextMessage(EventStream& s) {
  const Overlay& o = *s.overlay;
  if (s.pinged != o.pings && s.seen != 0) {
    s.sending = o.beat;
    s.pinged = o.pings;
  } else if (s.seen != o.messageVersion) {
    s.sending = o.message;
    s.seen = o.messageVersion;
  } else {
    return false;
  }
  s.sent = 0;
  return true;
}

ssize_t ReadEvents(void* cls, std::uint64_t, char* buffer, std::size_t room) {
  auto& s = *static_cast<EventStream*>(cls);
  if (s.givenUp) return MHD_CONTENT_READER_END_WITH_ERROR;
  if (s.overlay->stopping) return MHD_CONTENT_READER_END_OF_STREAM;
  s.progressed = OverlayClock::now();
  if ((!s.sending || s.sent == s.sending->size()) && !NextMessage(s)) {
    MHD_suspend_connection(s.connection);
    s.suspended = true;
    return 0;
  }
  const std::size_t n = std::min(room, s.sending->size() - s.sent);
  std::memcpy(buffer, s.sending->data() + s.sent, n);
  s.sent += n;
  return static_cast<ssize_t>(n);
}

void FreeStream(void* cls) {
  auto* s = static_cast<EventStream*>(cls);
  s->overlay->streams.erase(s);
  delete s;
}

// Ends a stream; what it had not sent is dropped at the close, not kept by
// the kernel for a viewer that may never take it. One that waits is woken
// between the library's turns (ReleaseStreams) and closed by the library at
// its next read, which also forgets it before another connection is taken;
// one whose viewer stopped reading is shut, since the library reads for it
// only once the viewer takes something.
void GiveUp(EventStream& s) {
  if (s.givenUp) return;
  s.givenUp = true;
  s.overlay->runAgain = true;
  if (s.fd < 0) return;
  const linger drop{1, 0};
  ::setsockopt(s.fd, SOL_SOCKET, SO_LINGER, &drop, sizeof drop);
  if (!s.suspended) ::shutdown(s.fd, SHUT_RDWR);
}

// The oldest stream that counts against a bound, or none.
template <typename Counts>
EventStream* OldestOf(Overlay& o, Counts counts, unsigned& number) {
  EventStream* oldest = nullptr;
  number = 0;
  for (EventStream* s : o.streams) {
    if (s->givenUp || !counts(*s)) continue;
    ++number;
    if (oldest == nullptr || s->order < oldest->order) oldest = s;
  }
  return oldest;
}

// Gives up the oldest stream of each bound a new stream from source would
// pass: its address, this machine as a whole, all streams.
void MakeRoom(Overlay& o, const StreamSource& source) {
  unsigned number = 0;
  EventStream* oldest = OldestOf(
      o, [&](const EventStream& s) { return s.source == source; }, number);
  if (number >= kStreamsPerAddress) GiveUp(*oldest);
  if (source.loopback) {
    oldest = OldestOf(
        o, [](const EventStream& s) { return s.source.loopback; }, number);
    if (number >= o.loopbackStreamCap) GiveUp(*oldest);
  }
  oldest = OldestOf(
      o, [](const EventStream&) { return true; }, number);
  if (number >= o.streamCap) GiveUp(*oldest);
}

int FdOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  return info ? info->connect_fd : -1;
}

}  // namespace

MHD_Result ServeEvents(Overlay& o, MHD_Connection* connection) {
  auto stream = std::make_unique<EventStream>();
  stream->overlay = &o;
  stream->connection = connection;
  stream->fd = FdOf(connection);
  stream->source = SourceOf(connection);
  stream->order = ++o.streamsOpened;
  stream->progressed = OverlayClock::now();
  if (stream->fd >= 0) {
    const int buffer = o.streamBacklog > 0 ? o.streamBacklog / 4 : kStreamSendBuffer;
    ::setsockopt(stream->fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  }
  MHD_Response* response = MHD_create_response_from_callback(
      MHD_SIZE_UNKNOWN, kStreamBlock, &ReadEvents, stream.get(), &FreeStream);
  if (response == nullptr) return MHD_NO;
  MakeRoom(o, stream->source);
  o.streams.insert(stream.release());  // the response owns it now
  AddCommonHeaders(response, "text/event-stream", {});
  MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
  const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
  MHD_destroy_response(response);
  return queued;
}

void ResumeStreams(Overlay& o) {
  for (EventStream* s : o.streams) {
    if (!s->suspended) continue;
    s->suspended = false;
    MHD_resume_connection(s->connection);
  }
}

void ReleaseStreams(Overlay& o) {
  for (EventStream* s : o.streams) {
    if (!s->suspended || !s->givenUp) continue;
    s->suspended = false;
    MHD_resume_connection(s->connection);
    o.runAgain = true;
  }
}

void TakeBoard(Overlay& o) {
  {
    std::lock_guard lock(o.mutex);
    if (o.arriving) {
      o.guest = std::move(o.arriving);
      o.arriving.reset();
    }
    if (o.version == o.messageVersion) return;
    o.message = std::make_shared<const std::string>("data: " + o.json + "\n\n");
    // A named event: pages that listen only for the board never see it.
    o.beat = std::make_shared<const std::string>("event: heartbeat\ndata: " + o.stamp + "\n\n");
    o.messageVersion = o.version;
  }
  ResumeStreams(o);
}

void PingStreams(Overlay& o) {
  const auto now = OverlayClock::now();
  if (now < o.nextPing) return;
  o.nextPing = now + kKeepAlivePing;
  ++o.pings;
  ResumeStreams(o);
}

namespace {

// Bytes the socket holds that its viewer has not taken.
int Unread(const EventStream& s) {
  int queued = 0;
  return s.fd >= 0 && ::ioctl(s.fd, SIOCOUTQ, &queued) == 0 ? queued : 0;
}

}  // namespace

OverlayClock::time_point DropStalledStreams(Overlay& o) {
  const auto now = OverlayClock::now();
  auto next = OverlayClock::time_point::max();
  for (EventStream* s : o.streams) {
    if (s->suspended || s->givenUp) continue;
    const int backlog = o.streamBacklog > 0 ? o.streamBacklog : kStreamBacklogMax;
    if (now - s->progressed >= kStreamStall || Unread(*s) >= backlog) {
      GiveUp(*s);
    } else {
      next = std::min(next, s->progressed + kStreamStall);
    }
  }
  return next;
}

}  // namespace host::onair
