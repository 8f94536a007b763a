// Waiting on a few descriptors at once for something to read. The set is
// handed to the kernel once (epoll), so a wait that ends at its time costs
// about what a plain sleep does; where a descriptor cannot join such a set
// (a regular file, /dev/null) every wait asks about each one (ppoll).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

inline constexpr std::size_t kFdWaitMax = 4;

struct FdWait {
  FdWait() = default;
  ~FdWait();
  FdWait(FdWait&& other) noexcept;
  FdWait& operator=(FdWait&& other) noexcept;
  FdWait(const FdWait&) = delete;
  FdWait& operator=(const FdWait&) = delete;

  int epoll = -1;        // the kernel's set; -1: none, each wait asks about fds
  bool asking = false;   // fell back to asking about each descriptor
  std::vector<int> fds;  // watched, at most kFdWaitMax
};

// Watches fd (on) or stops watching it (off); either is a no-op where it
// already holds. A descriptor below 0 is left out.
void Watch(FdWait& w, int fd, bool on = true);

// The descriptors ready after a wait.
struct FdReady {
  int count = 0;
  std::array<int, kFdWaitMax> fds{};
  bool Has(int fd) const;
};

// Waits up to micros (< 0: no limit) for a watched descriptor to have
// something to read (or to have hung up). count: how many are ready, 0
// when the time ran out, -1 when the wait failed (errno; EINTR: a signal).
// With nothing watched it only sleeps.
FdReady WaitReadable(FdWait& w, std::int64_t micros);

}  // namespace host
