// Event streams: the board at once, then each change, and every second a
// heartbeat event with the last board's seq and made. A stream with nothing to send is suspended,
// so it holds no thread and costs the loop nothing until the board changes or a ping is due.
#include <algorithm>
#include <cstring>

#include "host/onair/overlay_server.h"

namespace host::onair {

struct EventStream {
  Overlay* overlay = nullptr;
  MHD_Connection* connection = nullptr;
  std::shared_ptr<const std::string> sending;
  std::size_t sent = 0;
  std::uint64_t seen = 0;    // the board's version last sent
  std::uint64_t pinged = 0;  // the ping last sent
  bool suspended = false;
};

namespace {

constexpr std::size_t kStreamBlock = 4096;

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
  if (s.overlay->stopping) return MHD_CONTENT_READER_END_OF_STREAM;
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

}  // namespace

MHD_Result ServeEvents(Overlay& o, MHD_Connection* connection) {
  auto stream = std::make_unique<EventStream>();
  stream->overlay = &o;
  stream->connection = connection;
  MHD_Response* response = MHD_create_response_from_callback(
      MHD_SIZE_UNKNOWN, kStreamBlock, &ReadEvents, stream.get(), &FreeStream);
  if (response == nullptr) return MHD_NO;
  o.streams.insert(stream.release());  // the response owns it now
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/event-stream");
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

void TakeBoard(Overlay& o) {
  {
    std::lock_guard lock(o.mutex);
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

}  // namespace host::onair
