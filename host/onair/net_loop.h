// The network thread's guests: a service whose sockets never block (the
// MQTT session) runs its turns on the overlay's thread, woken with it by one
// wake-up a change, or alone on a loop of its own when there is no overlay.
#pragma once
#include <poll.h>

#include <atomic>
#include <functional>

#include "host/onair/worker.h"

namespace host::onair {

// An eventfd shared by whoever wakes a loop; closed when the last one goes.
struct LoopWake {
  int fd = MakeWakeFd();
  LoopWake() = default;
  LoopWake(const LoopWake&) = delete;
  LoopWake& operator=(const LoopWake&) = delete;
  ~LoopWake() { CloseWakeFd(fd); }
};

// What a guest tells the loop, and what the loop calls, all on its thread.
struct LoopGuest {
  // Before each sleep: the descriptor to wait on (fd -1: none) and the
  // moment to run again at the latest (left as it is: none).
  std::function<void(pollfd& socket, WorkerClock::time_point& due)> prepare;
  // After each wake, whatever woke the loop, with what the socket showed.
  std::function<void(short revents)> turn;
  // Once, when the loop ends.
  std::function<void()> finish;
};

// Milliseconds from now until due, for poll (-1: no due).
int MillisUntil(WorkerClock::time_point due);

// Runs guest alone until stop is set (and wake posted), then finishes it.
void RunGuestLoop(LoopGuest& guest, const LoopWake& wake, const std::atomic<bool>& stop);

}  // namespace host::onair
