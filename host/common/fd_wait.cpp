/*
 * Keeps a short list of descriptors and sleeps until one has input or a time limit passes. Watch
 * changes the list and the epoll set together; the first add creates the set, and WaitReadable
 * uses it while it exists. If epoll is unavailable, refuses an open descriptor or lacks the finer
 * wait, the set is closed and the list alone is handed to ppoll.
 */
#include "host/common/fd_wait.h"

#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

#include "pc/every_tick.h"

namespace host {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr long kNanosPerMicro = 1000;
constexpr std::uint32_t kReadable = EPOLLIN;

void Close(FdWait& w) {
  if (w.epoll >= 0) ::close(w.epoll);
  w.epoll = -1;
}

// From here on each wait asks about every descriptor.
void AskEach(FdWait& w) {
  Close(w);
  // Keeps later adds from making a new set, which would lack the descriptors already in fds.
  w.asking = true;
}

bool Add(FdWait& w, int fd) {
  if (w.asking) return true;
  if (w.epoll < 0) w.epoll = ::epoll_create1(EPOLL_CLOEXEC);
  if (w.epoll < 0) {
    AskEach(w);
    return true;
  }
  epoll_event e{};
  e.events = kReadable;
  e.data.fd = fd;
  if (::epoll_ctl(w.epoll, EPOLL_CTL_ADD, fd, &e) == 0) return true;
  // A descriptor that is not open is refused, and the set stays in use for the others.
  if (errno == EBADF) return false;
  AskEach(w);  // a file or device that epoll does not take
  return true;
}

timespec Limit(std::int64_t micros) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(micros / kMicrosPerSecond);
  // The remainder keeps tv_nsec below one second: 1,250,000 gives 1 s and 250,000,000 ns.
  t.tv_nsec = static_cast<long>(micros % kMicrosPerSecond) * kNanosPerMicro;
  return t;
}

QV_EVERY_TICK FdReady AskEachFd(const FdWait& w, const timespec* limit) {
  std::array<pollfd, kFdWaitMax> p{};
  for (std::size_t i = 0; i < w.fds.size(); ++i) p[i] = {w.fds[i], POLLIN, 0};
  FdReady r;
  int n = ::ppoll(p.data(), w.fds.size(), limit, nullptr);
  if (n <= 0) {
    r.count = n;
    return r;
  }
  for (std::size_t i = 0; i < w.fds.size(); ++i) {
    // ppoll also reports hang-ups and errors unasked, so the test for nonzero catches them too.
    if (p[i].revents != 0) r.fds[static_cast<std::size_t>(r.count++)] = p[i].fd;
  }
  return r;
}

}  // namespace

FdWait::~FdWait() { Close(*this); }

FdWait::FdWait(FdWait&& other) noexcept
    : epoll(std::exchange(other.epoll, -1)), asking(other.asking), fds(std::move(other.fds)) {}

FdWait& FdWait::operator=(FdWait&& other) noexcept {
  if (this != &other) {
    Close(*this);
    epoll = std::exchange(other.epoll, -1);
    asking = other.asking;
    fds = std::move(other.fds);
  }
  return *this;
}

QV_EVERY_TICK void Watch(FdWait& w, int fd, bool on) {
  if (fd < 0) return;
  auto at = std::find(w.fds.begin(), w.fds.end(), fd);
  bool watched = at != w.fds.end();
  if (on == watched) return;
  if (!on) {
    w.fds.erase(at);
    if (w.epoll >= 0) ::epoll_ctl(w.epoll, EPOLL_CTL_DEL, fd, nullptr);
    return;
  }
  // The size check keeps the fixed arrays of both waits large enough for the list.
  if (w.fds.size() >= kFdWaitMax || !Add(w, fd)) return;
  w.fds.push_back(fd);
}

QV_EVERY_TICK bool FdReady::Has(int fd) const {
  // A failed wait has count -1, which must give an empty range.
  auto end = fds.begin() + std::max(0, count);
  return std::find(fds.begin(), end, fd) != end;
}

QV_EVERY_TICK FdReady WaitReadable(FdWait& w, std::int64_t micros) {
  timespec t = Limit(std::max<std::int64_t>(0, micros));
  const timespec* limit = micros < 0 ? nullptr : &t;
  if (w.epoll < 0) return AskEachFd(w, limit);
  std::array<epoll_event, kFdWaitMax> events{};
  FdReady r;
  int n = ::epoll_pwait2(w.epoll, events.data(), static_cast<int>(events.size()), limit, nullptr);
  if (n < 0 && errno == ENOSYS) {  // a kernel older than the wait to the nanosecond
    AskEach(w);
    return AskEachFd(w, limit);
  }
  r.count = n;
  for (int i = 0; i < n; ++i)
    r.fds[static_cast<std::size_t>(i)] = events[static_cast<std::size_t>(i)].data.fd;
  return r;
}

}  // namespace host
