/*
 * Wraps an eventfd as a wake-up counter: posts add to it, a sleeper polls it, and one read takes
 * them all.
 */
#include "host/onair/worker.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace host::onair {

// Nonblocking, so TakeWakes returns at once after a mere timeout.
int MakeWakeFd() { return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

void PostWake(int fd) {
  const std::uint64_t one = 1;
  if (fd >= 0 && ::write(fd, &one, sizeof one) < 0) {
    // The counter is full: the thread has been woken already.
  }
}

void TakeWakes(int fd) {
  std::uint64_t count = 0;
  if (fd >= 0 && ::read(fd, &count, sizeof count) < 0) {
    // Nothing counted: the wake was taken already.
  }
}

void SleepOn(int fd, std::optional<WorkerClock::duration> timeout) {
  int millis = -1;
  if (timeout) {
    // Rounded up: 0.3 ms becomes 1, where 0 would return at once and make a waiting loop spin.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*timeout).count();
    millis = static_cast<int>(std::max<long long>(0, ms));
  }
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, millis) < 0 && errno == EINTR) {
  }
}

void CloseWakeFd(int fd) {
  if (fd >= 0) ::close(fd);
}

void NameThread(const char* name) { ::pthread_setname_np(::pthread_self(), name); }

}  // namespace host::onair
