#include "pc/clock.h"

#include "pc/every_tick.h"
#include "pc/host.h"
#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr std::int64_t kPitHz = 1193180;
constexpr std::int64_t kTickDivisor = 65536;
constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kMicrosPerMs = 1000;
// centiseconds = ticks * kCsNumerator / kCsDenominator
constexpr std::uint64_t kCsNumerator = 5 * 65536;
constexpr std::uint64_t kCsDenominator = 59659;
constexpr std::uint64_t kCsPerSecond = 100;
constexpr std::uint64_t kSecondsPerMinute = 60;
constexpr std::uint64_t kMinutesPerHour = 60;
constexpr std::uint64_t kCsPerMinute = kCsPerSecond * kSecondsPerMinute;
constexpr std::uint64_t kCsPerHour = kCsPerMinute * kMinutesPerHour;
constexpr std::uint64_t kCsPerDay = 24 * kCsPerHour;
// Identical time reads with nothing else going on before time is let pass.
constexpr unsigned kSpinReads = 64;

// Reads of the tick count: the last tick read and how often in a row.
struct ClockReads {
  std::uint32_t LastReadTick = 0;
  unsigned SameReads = 0;
};
ClockReads clockReads;

}  // namespace

void PowerOnClock() { clockReads = ClockReads{}; }

// kPitHz ticks take exactly kMicrosPerCycle microseconds; splitting off
// whole cycles keeps the products in 64 bits for any emulated time.
constexpr std::int64_t kMicrosPerCycle = kTickDivisor * kMicrosPerSecond;

QV_EVERY_TICK std::int64_t AbsoluteTick(std::int64_t micros) {
  if (micros < 0) return 0;
  std::int64_t cycles = micros / kMicrosPerCycle;
  std::int64_t rest = micros % kMicrosPerCycle;
  return cycles * kPitHz + rest * kPitHz / kMicrosPerCycle;
}

QV_EVERY_TICK std::int64_t TickStartMicros(std::int64_t tick) {
  std::int64_t cycles = tick / kPitHz;
  std::int64_t rest = tick % kPitHz;
  return cycles * kMicrosPerCycle + (rest * kMicrosPerCycle + kPitHz - 1) / kPitHz;
}

QV_EVERY_TICK std::int64_t NextTickMicros(Host& host) {
  return TickStartMicros(AbsoluteTick(host.NowMicros()) + 1);
}

QV_EVERY_TICK std::uint32_t BiosTicks() {
  return static_cast<std::uint32_t>(AbsoluteTick(CurrentHost().NowMicros()) % kTicksPerDay);
}

QV_EVERY_TICK DosTime DosTimeOfTicks(std::uint32_t ticks) {
  std::uint64_t cs = static_cast<std::uint64_t>(ticks) * kCsNumerator / kCsDenominator;
  if (cs >= kCsPerDay) cs = kCsPerDay - 1;
  DosTime t;
  t.hundredths = static_cast<Word>(cs % kCsPerSecond);
  t.second = static_cast<Word>(cs / kCsPerSecond % kSecondsPerMinute);
  t.minute = static_cast<Word>(cs / kCsPerMinute % kMinutesPerHour);
  t.hour = static_cast<Word>(cs / kCsPerHour);
  return t;
}

std::int64_t FirstTickAtOrAfter(DosTime t) {
  std::uint64_t cs =
      t.hour * kCsPerHour + t.minute * kCsPerMinute + t.second * kCsPerSecond + t.hundredths;
  std::uint64_t tick = cs * kCsDenominator / kCsNumerator;
  if (tick > 0) --tick;
  auto csOf = [](std::uint64_t k) { return k * kCsNumerator / kCsDenominator; };
  while (csOf(tick) < cs) ++tick;
  return static_cast<std::int64_t>(tick);
}

QV_EVERY_TICK DosTime GetTime() {
  std::uint32_t ticks = BiosTicks();
  if (ticks != clockReads.LastReadTick) {
    clockReads.SameReads = 0;
  } else if (++clockReads.SameReads >= kSpinReads) {
    // A loop that only watches the clock: let time reach the next tick.
    clockReads.SameReads = 0;
    Host& host = CurrentHost();
    host.WaitUntil(NextTickMicros(host), false);
    ticks = BiosTicks();
  }
  clockReads.LastReadTick = ticks;
  return DosTimeOfTicks(ticks);
}

void Delay(unsigned ms) {
  NoteActivity();
  Host& host = CurrentHost();
  host.WaitUntil(host.NowMicros() + static_cast<std::int64_t>(ms) * kMicrosPerMs, false);
}

void SpeakerOn(unsigned hz) {
  NoteActivity();
  Host& host = CurrentHost();
  host.Speaker(host.NowMicros(), hz);
}

void SpeakerOff() { SpeakerOn(0); }

}  // namespace pc
