/*
 * Reaches the broker ahead of the library, probes a port for TLS, and watches how much a
 * connection receives. Both probes share one resolve and connect path on a socket of their own,
 * closed on return. The read watch belongs to one thread: started there, it is armed and disarmed
 * around each read, while a timer signal compares the kernel's byte count with the allowance and
 * shuts the socket down when it is exceeded.
 */
#include "host/onair/mqtt_socket.h"

#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <mutex>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <memory>

#include "host/onair/mqtt_texts.h"

namespace host::onair {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTlsProbeWait = std::chrono::seconds(2);
constexpr int kReceiveBuffer = 16 * 1024;
// A TLS 1.2 ClientHello with three cipher suites and no extensions: any TLS
// server answers it with a handshake record or an alert.
constexpr std::array<unsigned char, 5> kRecordHeader = {0x16, 0x03, 0x01, 0x00, 0x31};
constexpr std::array<unsigned char, 6> kHelloHeader = {0x01, 0x00, 0x00, 0x2d, 0x03, 0x03};
constexpr std::size_t kRandomBytes = 32;
constexpr std::array<unsigned char, 13> kHelloTail = {0x00,                    // no session id
                                                      0x00, 0x06, 0x13, 0x01,  // suites
                                                      0xc0, 0x2f, 0x00, 0x9c,  //
                                                      0x01, 0x00,              // no compression
                                                      0x00, 0x00};             // no extensions
constexpr unsigned char kTlsHandshake = 0x16, kTlsAlert = 0x15, kTlsMajor = 0x03;

// Owns a descriptor and hands it on by swapping; a copy would close the same descriptor twice.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

struct AddrInfoFree {
  void operator()(addrinfo* a) const { ::freeaddrinfo(a); }
};

// Rounded up, so 0.4 ms left polls for 1 ms rather than 0; a deadline already past gives 0, a poll
// that does not wait.
int Millis(Clock::time_point by) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(by - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// One address: connected, or the error; ended when wakeFd woke.
int TryAddress(const addrinfo& a, Clock::time_point by, int wakeFd, bool& ended, Fd& out) {
  Fd s{::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol)};
  if (s.fd < 0) return errno;
  if (::connect(s.fd, a.ai_addr, a.ai_addrlen) != 0 && errno != EINPROGRESS) return errno;
  std::array<pollfd, 2> fds{{{s.fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}}};
  const nfds_t count = wakeFd >= 0 ? 2 : 1;
  int n = ::poll(fds.data(), count, Millis(by));
  // Looked at before the socket, so the wake wins when both are ready. It is left unread for the
  // caller to take.
  if (n > 0 && count == 2 && fds[1].revents) {
    ended = true;
    return 0;
  }
  if (n <= 0) return ETIMEDOUT;
  // POLLOUT shows up for a failed connect too; SO_ERROR tells the two apart, 0 meaning connected.
  int error = 0;
  socklen_t len = sizeof error;
  ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &len);
  if (error == 0) std::swap(out.fd, s.fd);
  return error;
}

// A connected socket to HOST:PORT, or the reason there is none.
Reach Connect(const std::string& host, int port, Clock::time_point by, int wakeFd, Fd& out) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  std::unique_ptr<addrinfo, AddrInfoFree> list(found);
  Reach r;
  if (rc != 0) {
    r.unknownHost = true;
    return r;
  }
  // Stands when the lookup alone used up the time and no address was tried.
  int error = ETIMEDOUT;
  for (const addrinfo* a = found; a && Clock::now() < by; a = a->ai_next) {
    error = TryAddress(*a, by, wakeFd, r.ended, out);
    if (r.ended) return r;
    if (out.fd >= 0) {
      r.ok = true;
      return r;
    }
  }
  // Only the last address tried is reported: one that refused, then one silent until the deadline,
  // counts as timed out.
  r.timedOut = error == ETIMEDOUT;
  r.problem = ErrnoText(error);
  return r;
}

// What the read watch's signal handler sees, on the thread it watches:
// plain values, set before the timer is armed.
struct WatchedRead {
  volatile std::sig_atomic_t armed = 0;
  volatile std::sig_atomic_t cut = 0;
  int fd = -1;
  std::uint64_t start = 0;  // bytes received when the read began
  std::uint64_t allowance = 0;
};
thread_local WatchedRead watchedRead;

constexpr auto kWatchEvery = std::chrono::milliseconds(1);
constexpr int kWatchSignalOffset = 5;  // from SIGRTMIN
constexpr long kNanosPerSecond = 1'000'000'000;

int WatchSignal() { return SIGRTMIN + kWatchSignalOffset; }

bool Received(int fd, std::uint64_t& bytes) {
  tcp_info info{};
  socklen_t len = sizeof info;
  // An older kernel fills in less of tcp_info; the length tells whether the counter was among it.
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0 ||
      len < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
    return false;
  }
  bytes = info.tcpi_bytes_received;
  return true;
}

// Only calls safe in a signal handler: getsockopt, shutdown.
void OnWatchSignal(int) {
  const int saved = errno;
  WatchedRead& w = watchedRead;
  std::uint64_t bytes = 0;
  // Counts what the kernel received, read or not. With start 10000 and allowance 131072, a count
  // of 141072 passes and 141073 cuts.
  if (w.armed && !w.cut && Received(w.fd, bytes) && bytes - w.start > w.allowance) {
    // The shutdown ends the library's read but leaves the descriptor open, as it is still the
    // library's to close.
    w.cut = 1;
    ::shutdown(w.fd, SHUT_RDWR);
  }
  // The signal can land between a failed call and the interrupted code's look at errno.
  errno = saved;
}

void InstallWatchHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = OnWatchSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(WatchSignal(), &action, nullptr);
  });
}

void SetTimer(void* timer, std::chrono::nanoseconds every) {
  itimerspec period{};
  const long nanos = static_cast<long>(every.count());
  period.it_value = {nanos / kNanosPerSecond, nanos % kNanosPerSecond};
  // Repeats at the same interval; zero in both disarms the timer.
  period.it_interval = period.it_value;
  ::timer_settime(static_cast<timer_t>(timer), 0, &period, nullptr);
}

}  // namespace

// Must run on the thread whose reads are watched: the timer signals the calling thread, and the
// handler looks at that thread's own record.
void StartReadWatch(ReadWatch& watch) {
  InstallWatchHandler();
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, WatchSignal());
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = WatchSignal();
  event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
  timer_t timer{};
  // Without a timer ok is false, and ArmRead then leaves the read unwatched.
  watch.ok = ::timer_create(CLOCK_MONOTONIC, &event, &timer) == 0;
  watch.timer = watch.ok ? timer : nullptr;
}

void StopReadWatch(ReadWatch& watch) {
  if (watch.ok) ::timer_delete(static_cast<timer_t>(watch.timer));
  watch.ok = false;
}

void ArmRead(ReadWatch& watch, int fd, std::uint64_t allowance) {
  WatchedRead& w = watchedRead;
  // Cleared before the early return, so a read that could not be watched is not reported as cut
  // because an earlier one was.
  w.cut = 0;
  if (!watch.ok || !Received(fd, w.start)) return;
  w.fd = fd;
  w.allowance = allowance;
  // Set last: the handler uses fd, start and allowance only once this is up.
  w.armed = 1;
  SetTimer(watch.timer, kWatchEvery);
}

bool DisarmRead(ReadWatch& watch) {
  WatchedRead& w = watchedRead;
  if (w.armed) {
    // Down before the timer stops, so a signal still pending does nothing.
    w.armed = 0;
    SetTimer(watch.timer, std::chrono::nanoseconds::zero());
  }
  return w.cut != 0;
}

Reach ReachBroker(const std::string& host, int port, Clock::time_point by, int wakeFd) {
  Fd s;
  return Connect(host, port, by, wakeFd, s);
}

bool SpeaksTls(const std::string& host, int port) {
  Fd s;
  const auto by = Clock::now() + kTlsProbeWait;
  if (!Connect(host, port, by, -1, s).ok) return false;
  std::array<unsigned char,
             kRecordHeader.size() + kHelloHeader.size() + kRandomBytes + kHelloTail.size()>
      hello{};
  auto at = std::copy(kRecordHeader.begin(), kRecordHeader.end(), hello.begin());
  at = std::copy(kHelloHeader.begin(), kHelloHeader.end(), at);
  at += kRandomBytes;  // the random: zeros do for a probe
  std::copy(kHelloTail.begin(), kHelloTail.end(), at);
  if (::send(s.fd, hello.data(), hello.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(hello.size())) {
    return false;
  }
  std::array<unsigned char, 2> answer{};
  std::size_t got = 0;
  // The two bytes may come apart. A close, an error or the deadline before both are there counts
  // as no TLS.
  while (got < answer.size()) {
    pollfd p{s.fd, POLLIN, 0};
    if (::poll(&p, 1, Millis(by)) <= 0) return false;
    ssize_t n = ::recv(s.fd, answer.data() + got, answer.size() - got, 0);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return (answer[0] == kTlsHandshake || answer[0] == kTlsAlert) && answer[1] == kTlsMajor;
}

std::uint64_t BytesTaken(int fd) {
  // Waiting bytes first: what arrives between the two calls then counts as
  // taken, which errs on the side of a smaller allowance.
  int waiting = 0;
  if (::ioctl(fd, SIOCINQ, &waiting) != 0) return 0;
  tcp_info info{};
  socklen_t len = sizeof info;
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0 ||
      len < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
    return 0;
  }
  // With 5000 bytes received and 1200 still waiting, 3800 were taken.
  return info.tcpi_bytes_received - static_cast<std::uint64_t>(waiting);
}

// A fixed size also stops the kernel from growing the buffer by itself, which bounds what can pile
// up unread.
void KeepReceiveSmall(int fd) {
  const int size = kReceiveBuffer;
  (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

// While corked, partly filled segments are held back; uncorking sends them, so the caller must
// uncork once the batch is written.
void Cork(int fd, bool on) {
  const int value = on ? 1 : 0;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &value, sizeof value);
}

}  // namespace host::onair
