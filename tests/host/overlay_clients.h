// Plain HTTP clients of the overlay for its tests, each from a loopback
// address of its own choosing (127.0.0.N), so that tests can speak as many
// machines as well as one.
#pragma once
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace overlaytest {

using Clock = std::chrono::steady_clock;

inline sockaddr_in Loopback(int host, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + static_cast<std::uint32_t>(host));
  return a;
}

// A connection to the overlay from 127.0.0.source; -1 when none. A
// connection that is not blocking may still be on its way.
inline int Connect(int port, int source = 1, bool blocking = true) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
  if (fd < 0) return -1;
  sockaddr_in from = Loopback(source, 0);
  sockaddr_in to = Loopback(1, port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends what the socket takes now; the bytes sent.
inline std::size_t SendSome(int fd, std::string_view s) {
  if (s.empty()) return 0;
  const ssize_t n = ::send(fd, s.data(), s.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Appends what arrives until the text is there, the peer closes or the
// time is up; whether the text came.
inline bool ReadUntil(int fd, std::string& got, std::string_view text, Clock::duration within) {
  const auto until = Clock::now() + within;
  char buf[4096];
  while (text.empty() || got.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return false;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// Everything until the peer closes, or the time is up.
inline std::string Drain(int fd, Clock::duration within) {
  std::string got;
  ReadUntil(fd, got, {}, within);
  return got;
}

// The peer closed the connection within the time (what it sent is read
// and dropped).
inline bool ClosedWithin(int fd, Clock::duration within) {
  const auto until = Clock::now() + within;
  char buf[4096];
  while (Clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
  }
  return false;
}

// One request on a new connection, and the answer until the peer closes.
inline std::string Ask(int port, std::string_view request, int source = 1,
                       Clock::duration within = std::chrono::seconds(2)) {
  const int fd = Connect(port, source);
  if (fd < 0) return {};
  std::size_t sent = 0;
  const auto until = Clock::now() + within;
  while (sent < request.size() && Clock::now() < until) {
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, 20);
    sent += SendSome(fd, request.substr(sent));
  }
  std::string got = Drain(fd, within);
  ::close(fd);
  return got;
}

// "HTTP/1.1 421 ..." gives 421; 0 without a status line.
inline int Status(std::string_view answer) {
  if (answer.substr(0, 5) != "HTTP/" || answer.size() < 12) return 0;
  return std::stoi(std::string(answer.substr(9, 3)));
}

// What follows the header of an answer.
inline std::string_view Body(std::string_view answer) {
  const auto end = answer.find("\r\n\r\n");
  return end == std::string_view::npos ? std::string_view{} : answer.substr(end + 4);
}

// Room for both ends of every connection a test makes.
inline void RaiseDescriptorLimit(rlim_t wanted) {
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  files.rlim_cur = std::max(files.rlim_cur, std::min(files.rlim_max, wanted));
  ::setrlimit(RLIMIT_NOFILE, &files);
  ASSERT_GE(files.rlim_cur, wanted);
}

}  // namespace overlaytest
