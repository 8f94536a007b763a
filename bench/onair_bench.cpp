// The overlay's event stream: from a change of the board to the viewer
// holding it, over loopback.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "host/onair/onair.h"
#include "pc/board.h"

namespace {

int Connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads until a whole event ("\n\n") came; false after 1 s.
bool ReadEvent(int fd) {
  std::string acc;
  while (acc.find("\n\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) return false;
    char buf[8192];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    acc.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

void BM_EventToViewer(benchmark::State& state) {
  host::onair::OnAirOptions o;
  o.overlayPort = 0;
  host::onair::Session session;
  std::string error;
  if (!host::onair::Start(o, session, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  int fd = Connect(session.OverlayPort());
  std::string request = "GET /events HTTP/1.1\r\nHost: x\r\n\r\n";
  if (fd < 0 || ::write(fd, request.data(), request.size()) < 0 || !ReadEvent(fd)) {
    state.SkipWithError("no event stream");
    return;
  }
  static int score = 0;  // every change differs, across runs too
  for (auto _ : state) {
    pc::board::Publish(true, {{"home", std::to_string(++score), pc::board::Kind::kNumber, true}});
    if (!ReadEvent(fd)) state.SkipWithError("event lost");
  }
  ::close(fd);
}
BENCHMARK(BM_EventToViewer)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
