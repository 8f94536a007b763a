// The terminal front end's clock: the time of day as the program sees it.
#pragma once
#include <chrono>
#include <cstdint>
#include <limits>

namespace host::term {

inline constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t kMicrosPerMilli = 1000;
inline constexpr std::int64_t kMicrosPerSecond = 1000000;

// Local time at start, then a steady clock.
struct TermClock {
  using Clock = std::chrono::steady_clock;
  std::int64_t startMicros = LocalTimeOfDayMicros();
  Clock::time_point start = Clock::now();
  std::int64_t NowMicros() const;
  static std::int64_t LocalTimeOfDayMicros();
};

}  // namespace host::term
