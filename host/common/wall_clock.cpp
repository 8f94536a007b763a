/*
 * Turns the system clock into microseconds since local midnight, joining the local time's whole
 * seconds with the fraction they leave out.
 */
#include "host/common/wall_clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace host {
namespace {
constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kSecondsPerDay = 86400;
}  // namespace

std::int64_t MicrosOfDayNow() {
  auto wall = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&t, &local);
  auto sinceSecond = wall - std::chrono::system_clock::from_time_t(t);
  std::int64_t seconds = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
  std::int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(sinceSecond).count();
  // A leap second, 23:59:60, gives 86400 and wraps to 0; the clamp holds the fraction at 0 if
  // to_time_t rounded up.
  return (seconds % kSecondsPerDay) * kMicrosPerSecond +
         std::clamp<std::int64_t>(micros, 0, kMicrosPerSecond - 1);
}

}  // namespace host
