/*
 * Sleeps in poll until a wake-up, the guest's socket or its due time, then gives the guest a turn;
 * a guest is finished once, however the loop ends.
 */
#include "host/onair/net_loop.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace host::onair {

int MillisUntil(WorkerClock::time_point due) {
  if (due == WorkerClock::time_point::max()) return -1;
  // Rounded up: 0.4 ms left sleeps 1 ms, where rounding down would give 0 and spin.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - WorkerClock::now());
  constexpr long long kLongest = 60 * 60 * 1000;
  return static_cast<int>(std::clamp<long long>(left.count(), 0, kLongest));
}

void RunGuestLoop(LoopGuest& guest, const LoopWake& wake, const std::atomic<bool>& stop) {
  while (!stop) {
    std::array<pollfd, 2> polls = {{{wake.fd, POLLIN, 0}, {-1, 0, 0}}};
    auto due = WorkerClock::time_point::max();
    guest.prepare(polls[1], due);
    if (::poll(polls.data(), polls.size(), MillisUntil(due)) < 0 && errno != EINTR) break;
    if (polls[0].revents & POLLIN) TakeWakes(wake.fd);
    guest.turn(polls[1].revents);
  }
  guest.finish();
}

}  // namespace host::onair
