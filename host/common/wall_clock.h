// The real machine's local time of day, where the PC clock starts.
#pragma once
#include <cstdint>

namespace host {

// Local time of day now, in microseconds since midnight.
std::int64_t MicrosOfDayNow();

}  // namespace host
