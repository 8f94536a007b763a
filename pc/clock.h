// The BIOS tick clock, DOS time, delays and the speaker.
#pragma once
#include <cstdint>

#include "pc/types.h"

namespace pc {

inline constexpr std::uint32_t kTicksPerDay = 0x1800B0;

// Tick count since midnight (wraps at kTicksPerDay).
std::uint32_t BiosTicks();
// Microsecond time (host clock) at which absolute tick number t begins.
std::int64_t TickStartMicros(std::int64_t absoluteTick);
std::int64_t AbsoluteTick(std::int64_t micros);

struct DosTime {
  Word hour = 0, minute = 0, second = 0, hundredths = 0;
  bool operator==(const DosTime&) const = default;
};
DosTime DosTimeOfTicks(std::uint32_t ticks);
// DOS get-time service.
DosTime GetTime();
// The first absolute tick at or after which DOS time reaches t.
std::int64_t FirstTickAtOrAfter(DosTime t);

// Waits ms milliseconds of emulated or real time.
void Delay(unsigned ms);

// Speaker on at hz (0 = off) / off.
void SpeakerOn(unsigned hz);
void SpeakerOff();

}  // namespace pc
